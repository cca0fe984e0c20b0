// Whether a remote-values fetch in flight costs the frame loop anything: headless frames of the
// level scene stepped while a local config server holds its reply for 10 s, against the same
// frames with no fetch. The fetch waits on its worker thread; its answer would come back through
// the engine's post queue. Goal: the longest frame within 1 ms of the run without a fetch.
//
// Each benchmark iteration is one 600-frame flight (10 s of game time at 60 frames a second).
// Counters: the longest frame of all flights, the median of each flight's longest frame (less
// at the mercy of a busy machine), the 99th percentile and the mean frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/platform/remote/ConfigServer.h"
#include "ads/RemoteValues.h"
#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/remote/RemoteConfigSystem.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/AdsObjects.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 600;

void flight(benchmark::State& state, bool fetching) {
    ew::Log::setStderrEnabled(false);
    ew::Log::setMinLevel(ew::LogLevel::Warning);
    std::unique_ptr<ew::test::ConfigServer> server;
    if (fetching) {
        server = std::make_unique<ew::test::ConfigServer>();
        server->reply(200, R"({"AdDelay": 5})", 10.0);
    }
    std::vector<double> all;
    std::vector<double> flightLongest;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = ew::SettingsStore::openInMemory();
        ew::ScopedSettings scoped(*store);
        auto engine = std::make_unique<ew::Engine>();
        game::addGameSystems(*engine, false);
        ew::remote::Options options;
        options.url = fetching ? server->url() : "";
        options.totalTimeoutMs = 20000;
        engine->addSystem<ew::remote::RemoteConfigSystem>(*engine, options);
        game::registerGameScenes(*engine);
        game::GameConstants::reset();
        engine->createObject("XPManager").addComponent<game::XPManagerScript>().CurrentLevel = 1;
        engine->scenes().loadSceneNow("GamePlayTPS");
        for (int i = 0; i < 30; ++i)
            engine->frame(kFrame);
        game::buildRemoteValues(*engine).iniliaze();  // the fetch starts here
        state.ResumeTiming();
        double longest = 0;
        int where = 0;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            engine->frame(kFrame);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (ms > longest)
                where = i;
            longest = std::max(longest, ms);
            all.push_back(ms);
        }
        flightLongest.push_back(longest);
        if (std::getenv("EW_BENCH_WHERE") != nullptr)
            std::fprintf(stderr, "longest frame %d: %.3f ms\n", where, longest);
        state.PauseTiming();
        engine.reset();  // quits mid-fetch: the worker is cancelled and joined at once
        state.ResumeTiming();
    }
    if (all.empty())
        return;
    std::sort(all.begin(), all.end());
    std::sort(flightLongest.begin(), flightLongest.end());
    double total = 0;
    for (double ms : all)
        total += ms;
    state.counters["longest_frame_ms"] = all.back();
    state.counters["median_flight_longest_ms"] = flightLongest[flightLongest.size() / 2];
    state.counters["p99_frame_ms"] = all[all.size() * 99 / 100];
    state.counters["mean_frame_ms"] = total / static_cast<double>(all.size());
    if (server)
        state.counters["requests"] = server->requests();
}

void BM_FlightNoFetch(benchmark::State& state) {
    flight(state, false);
}
void BM_FlightDuringSlowFetch(benchmark::State& state) {
    flight(state, true);
}

}  // namespace

BENCHMARK(BM_FlightNoFetch)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_FlightDuringSlowFetch)->Unit(benchmark::kMillisecond)->Iterations(15);

BENCHMARK_MAIN();

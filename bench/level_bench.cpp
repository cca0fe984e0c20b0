// Whole levels under the autoplay bot, headless at the fixed 1/60 s frame: how many seconds of
// game time one wall-clock second plays ("game_s_per_s"; the goal is 80 or more), and the cost
// of one frame. Each iteration loads the level scene and plays the level to its end.
#include <benchmark/benchmark.h>

#include "app/Autoplay.h"
#include "game_state/GameConstants.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"

namespace {

void BM_LevelUnderBot(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    ew::Log::setStderrEnabled(false);
    ew::Log::setMinLevel(ew::LogLevel::Warning);
    game::levelCatalog();  // read the level files before the clock runs
    double gameSeconds = 0;
    double frames = 0;
    int completed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = ew::SettingsStore::openInMemory();
        ew::ScopedSettings scoped(*store);
        game::GameConstants::reset();
        auto engine = std::make_unique<ew::Engine>();
        game::addGameSystems(*engine, false);
        game::registerGameScenes(*engine);
        state.ResumeTiming();

        const app::AutoplaySummary s = app::playLevel(*engine, level);

        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
        gameSeconds += s.seconds;
        frames += static_cast<double>(s.frames);
        completed += s.outcome == app::Outcome::Complete ? 1 : 0;
    }
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["frame_time"] = benchmark::Counter(  // s, printed with an SI prefix
        frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["completed"] = benchmark::Counter(completed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelUnderBot)
    ->DenseRange(1, 5)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

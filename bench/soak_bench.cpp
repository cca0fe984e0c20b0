// The soak run: the autoplay bot plays level after level in one process and one engine, each
// a fresh load of the level scene as a player's restarts are, headless. The resident memory
// after the last level must stay within 10 % of that after the first ("rss_growth_pct"); a run
// that grows more is reported as an error. 200 levels by default; EW_SOAK_LEVELS sets another
// count (the AddressSanitizer build runs a shorter soak in the same way).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Autoplay.h"
#include "game_state/GameConstants.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr int kDefaultLevels = 200;
constexpr double kAllowedGrowth = 0.10;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer holds freed memory back on purpose (its quarantine); there the run checks for
// faults, not size.
constexpr bool kJudgeMemory = false;
#else
constexpr bool kJudgeMemory = true;
#endif

// Resident set size in KiB, from /proc/self/statm. Freed memory goes back to the system first,
// so the figure is what the run holds, not what the allocator keeps for reuse.
long residentKiB() {
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int soakLevels() {
    if (const char* env = std::getenv("EW_SOAK_LEVELS")) {
        const int n = std::atoi(env);
        if (n >= 2)
            return n;
    }
    return kDefaultLevels;
}

void BM_SoakLevels(benchmark::State& state) {
    ew::Log::setStderrEnabled(false);
    ew::Log::setMinLevel(ew::LogLevel::Warning);
    const int levels = soakLevels();
    long first = 0;
    long last = 0;
    long peak = 0;
    int completed = 0;
    double gameSeconds = 0;
    for (auto _ : state) {
        auto store = ew::SettingsStore::openInMemory();
        ew::ScopedSettings scoped(*store);
        game::GameConstants::reset();
        ew::Engine engine;
        game::addGameSystems(engine, false);
        game::registerGameScenes(engine);
        for (int i = 0; i < levels; ++i) {
            const app::AutoplaySummary s = app::playLevel(engine, 1 + i % 5);
            completed += s.outcome == app::Outcome::Complete ? 1 : 0;
            gameSeconds += s.seconds;
            const long rss = residentKiB();
            if (i == 0)
                first = rss;
            last = rss;
            peak = std::max(peak, rss);
        }
    }
    const double growth = first > 0 ? static_cast<double>(last - first) / first : 0;
    state.counters["levels"] = levels;
    state.counters["completed"] = completed;
    state.counters["rss_first_kib"] = static_cast<double>(first);
    state.counters["rss_last_kib"] = static_cast<double>(last);
    state.counters["rss_peak_kib"] = static_cast<double>(peak);
    state.counters["rss_growth_pct"] = growth * 100;
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    std::string failure;
    if (completed < levels)
        failure = std::to_string(levels - completed) + " levels not completed; ";
    if (kJudgeMemory && growth > kAllowedGrowth) {
        failure += "resident memory grew " + std::to_string(growth * 100) +
                   " % from the first level to the last";
    }
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_SoakLevels)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

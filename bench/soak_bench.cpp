// The soak run: the autoplay bot plays level after level in one process and one engine, each
// a fresh load of the level scene as a player's restarts are, headless, saving to a real
// settings file. It reports the resident memory after levels 1, 10, 100 and 1,000, the open file
// descriptors, the settings file's size and the longest frame. The memory after the last level
// must stay within 10 % of that after level 10 ("rss_growth_pct"), and the descriptors must not
// grow; otherwise the run is reported as an error. 1,000 levels by default; EW_SOAK_LEVELS sets
// another count (the AddressSanitizer build runs 100 in the same way).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Autoplay.h"
#include "game_state/GameConstants.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"

namespace {

constexpr int kDefaultLevels = 1000;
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

int openDescriptors() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n - 1;  // the iterator's own
}

int soakLevels() {
    if (const char* env = std::getenv("EW_SOAK_LEVELS")) {
        const int n = std::atoi(env);
        if (n >= 2)
            return n;
    }
    return kDefaultLevels;
}

// playLevel with every frame timed.
app::AutoplaySummary playTimed(ew::Engine& engine, int level, double& longestFrame) {
    game::GameConstants::levelIndex = level - 1;
    game::XPManagerScript* keeper = game::XPManagerScript::instance();
    if (keeper == nullptr)
        keeper = &engine.createObject("XPManager").addComponent<game::XPManagerScript>();
    keeper->CurrentLevel = level;
    engine.scenes().loadSceneNow(game::scene_names::kLevels);
    app::Autoplay bot(level, {});
    while (!bot.finished() && !engine.quitRequested()) {
        bot.beforeFrame(engine);
        if (bot.finished())
            break;
        const auto start = std::chrono::steady_clock::now();
        engine.frame(1.0f / 60);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        longestFrame = std::max(longestFrame, took);
    }
    return bot.summary();
}

void BM_SoakLevels(benchmark::State& state) {
    ew::Log::setStderrEnabled(false);
    ew::Log::setMinLevel(ew::LogLevel::Warning);
    const int levels = soakLevels();
    long rssAt10 = 0;
    long last = 0;
    long peak = 0;
    int fdsFirst = 0;
    int fdsLast = 0;
    int completed = 0;
    double gameSeconds = 0;
    double longestFrame = 0;
    std::uintmax_t settingsBytes = 0;
    std::string dir = (std::filesystem::temp_directory_path() / "emberwing-soak-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("cannot make a data folder");
        return;
    }
    for (auto _ : state) {
        auto store = ew::SettingsStore::open(dir);
        ew::ScopedSettings scoped(*store);
        game::GameConstants::reset();
        ew::Engine engine;
        game::addGameSystems(engine, false);
        game::registerGameScenes(engine);
        for (int i = 0; i < levels; ++i) {
            const app::AutoplaySummary s = playTimed(engine, 1 + i % 5, longestFrame);
            completed += s.outcome == app::Outcome::Complete ? 1 : 0;
            gameSeconds += s.seconds;
            const long rss = residentKiB();
            const int n = i + 1;
            if (n == 1 || n == 10 || n == 100 || n == 1000 || n == levels) {
                state.counters["rss_kib_after_" + std::to_string(n)] = static_cast<double>(rss);
                std::fprintf(stderr, "soak: after level %d: %ld KiB resident, %d descriptors\n", n,
                             rss, openDescriptors());
            }
            if (n == 1)
                fdsFirst = openDescriptors();
            if (n == std::min(10, levels))
                rssAt10 = rss;
            last = rss;
            peak = std::max(peak, rss);
        }
        fdsLast = openDescriptors();
        std::error_code ec;
        settingsBytes = std::filesystem::file_size(store->filePath(), ec);
        const auto wal = std::filesystem::path(store->filePath().string() + "-wal");
        settingsBytes += std::filesystem::exists(wal) ? std::filesystem::file_size(wal, ec) : 0;
    }
    std::filesystem::remove_all(dir);
    const double growth = rssAt10 > 0 ? static_cast<double>(last - rssAt10) / rssAt10 : 0;
    state.counters["levels"] = levels;
    state.counters["completed"] = completed;
    state.counters["rss_peak_kib"] = static_cast<double>(peak);
    state.counters["rss_growth_pct"] = growth * 100;
    state.counters["fds_after_1"] = fdsFirst;
    state.counters["fds_at_end"] = fdsLast;
    state.counters["settings_bytes"] = static_cast<double>(settingsBytes);
    state.counters["longest_frame_ms"] = longestFrame * 1000;
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    std::string failure;
    if (completed < levels)
        failure = std::to_string(levels - completed) + " levels not completed; ";
    if (kJudgeMemory && growth > kAllowedGrowth) {
        failure += "resident memory grew " + std::to_string(growth * 100) +
                   " % from level 10 to the last; ";
    }
    if (fdsLast > fdsFirst)
        failure += "open descriptors grew from " + std::to_string(fdsFirst) + " to " +
                   std::to_string(fdsLast);
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_SoakLevels)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

// The soak run: the autoplay bot plays level after level in one process and one engine, each
// a fresh load of the level scene as a player's restarts are, headless, saving to a real
// settings file. It reports the resident memory after levels 1, 10, 100 and 1,000, the open file
// descriptors, the settings file's size and the longest frame. The memory after the last level
// must stay within 10 % of that after level 10 ("rss_growth_pct"), and the descriptors must not
// grow; otherwise the run is reported as an error. 1,000 levels by default; EW_SOAK_LEVELS sets
// another count (the AddressSanitizer build runs 100 in the same way).
//
// The menus' soak (BM_SoakMenus) plays the whole game as a player does, in one process from the
// start-up scene with the simulated ads: menu, level selection, level, result, menu, again and
// again under the menus' bot, going round the five levels, the tutorial again every tenth
// round. It reports the same figures after rounds 1, 10, 100 and 1,000 (EW_SOAK_ROUNDS sets the
// count), the log files' size, and the longest frame with and without a scene load in it.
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
#include "app/MenuBot.h"
#include "game_state/GameConstants.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedAdOverlay.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/Engine.h"
#include "platform/remote/RemoteConfigSystem.h"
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

int countFromEnv(const char* name) {
    if (const char* env = std::getenv(name)) {
        const int n = std::atoi(env);
        if (n >= 2)
            return n;
    }
    return kDefaultLevels;
}

int soakLevels() {
    return countFromEnv("EW_SOAK_LEVELS");
}

std::uintmax_t bytesOf(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(file, ec);
    return ec ? 0 : n;
}

// The settings file with its write-ahead log.
std::uintmax_t settingsBytes(const ew::SettingsStore& store) {
    return bytesOf(store.filePath()) + bytesOf(store.filePath().string() + "-wal");
}

// The figures both soaks report, taken after each unit ("level" or "round") of the run.
class SoakFigures {
  public:
    SoakFigures(benchmark::State& state, const char* unit, int units)
        : state_(state), unit_(unit), units_(units) {}

    void afterUnit(int n, const ew::SettingsStore& store) {
        const long rss = residentKiB();
        if (n == 1 || n == 10 || n == 100 || n == 1000 || n == units_) {
            state_.counters["rss_kib_after_" + std::to_string(n)] = static_cast<double>(rss);
            std::fprintf(
                stderr, "soak: after %s %d: %ld KiB resident, %d descriptors, settings %ju bytes\n",
                unit_, n, rss, openDescriptors(), settingsBytes(store));
        }
        if (n == 1)
            fdsFirst_ = openDescriptors();
        if (n == std::min(10, units_))
            rssAt10_ = rss;
        last_ = rss;
        peak_ = std::max(peak_, rss);
    }
    void frame(double seconds) { longestFrame_ = std::max(longestFrame_, seconds); }
    void end(const ew::SettingsStore& store) {
        fdsLast_ = openDescriptors();
        settingsBytes_ = settingsBytes(store);
    }

    // Sets the counters; fails the run when units were not completed, or memory or descriptors
    // grew.
    void report(int completed) {
        auto& c = state_.counters;
        const double growth = rssAt10_ > 0 ? static_cast<double>(last_ - rssAt10_) / rssAt10_ : 0;
        c[std::string(unit_) + "s"] = units_;
        c["completed"] = completed;
        c["rss_peak_kib"] = static_cast<double>(peak_);
        c["rss_growth_pct"] = growth * 100;
        c["fds_after_1"] = fdsFirst_;
        c["fds_at_end"] = fdsLast_;
        c["settings_bytes"] = static_cast<double>(settingsBytes_);
        c["longest_frame_ms"] = longestFrame_ * 1000;
        std::string failure;
        if (completed < units_)
            failure = std::to_string(units_ - completed) + " " + unit_ + "s not completed; ";
        if (kJudgeMemory && growth > kAllowedGrowth) {
            failure += "resident memory grew " + std::to_string(growth * 100) + " % from " + unit_ +
                       " 10 to the last; ";
        }
        if (fdsLast_ > fdsFirst_)
            failure += "open descriptors grew from " + std::to_string(fdsFirst_) + " to " +
                       std::to_string(fdsLast_);
        if (!failure.empty())
            state_.SkipWithError(failure.c_str());
    }

  private:
    benchmark::State& state_;
    const char* unit_;
    int units_;
    long rssAt10_ = 0;
    long last_ = 0;
    long peak_ = 0;
    int fdsFirst_ = 0;
    int fdsLast_ = 0;
    double longestFrame_ = 0;
    std::uintmax_t settingsBytes_ = 0;
};

// playLevel with every frame timed.
app::AutoplaySummary playTimed(ew::Engine& engine, int level, SoakFigures& figures) {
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
        figures.frame(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return bot.summary();
}

void BM_SoakLevels(benchmark::State& state) {
    ew::Log::setStderrEnabled(false);
    ew::Log::setMinLevel(ew::LogLevel::Warning);
    const int levels = soakLevels();
    SoakFigures figures(state, "level", levels);
    int completed = 0;
    double gameSeconds = 0;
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
            const app::AutoplaySummary s = playTimed(engine, 1 + i % 5, figures);
            completed += s.outcome == app::Outcome::Complete ? 1 : 0;
            gameSeconds += s.seconds;
            figures.afterUnit(i + 1, *store);
        }
        figures.end(*store);
    }
    std::filesystem::remove_all(dir);
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    figures.report(completed);
}
BENCHMARK(BM_SoakLevels)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_SoakMenus(benchmark::State& state) {
    ew::Log::setStderrEnabled(false);
    ew::Log::setMinLevel(ew::LogLevel::Info);
    const int rounds = countFromEnv("EW_SOAK_ROUNDS");
    constexpr int kTutorialEvery = 10;
    SoakFigures figures(state, "round", rounds);
    int played = 0;
    int tutorials = 0;
    double longestPlayFrame = 0;  // frames without a scene load
    std::string dir = (std::filesystem::temp_directory_path() / "emberwing-soak-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("cannot make a data folder");
        return;
    }
    const std::filesystem::path log = std::filesystem::path(dir) / "emberwing.log";
    for (auto _ : state) {
        ew::Log::openFile(log);
        auto store = ew::SettingsStore::open(dir);
        ew::ScopedSettings scoped(*store);
        game::GameConstants::reset();
        ew::Engine engine;
        game::addGameSystems(engine, false);
        ew::ads::SimConfig adsConfig;
        adsConfig.viewer = ew::ads::SimConfig::Viewer::Watch;
        auto ads = std::make_unique<ew::ads::SimulatedAds>(adsConfig);
        ew::ads::SimulatedAds& simulatedAds = *ads;
        engine.addSystem<ew::ads::AdsSystem>(engine, std::move(ads));
        ew::remote::Options remote;
        remote.cacheFile = std::filesystem::path(dir) / "remote_config.json";
        engine.addSystem<ew::remote::RemoteConfigSystem>(engine, std::move(remote));
        game::registerGameScenes(engine);
        ew::ads::installAdOverlay(engine, simulatedAds);
        engine.scenes().loadSceneNow(game::scene_names::kStartup);
        app::MenuBot bot(nullptr, rounds);
        std::string scene = engine.scenes().activeSceneName();
        // The bot acts before each frame; a round ends as it sees the level's result.
        while (true) {
            bot.beforeFrame(engine);
            if (bot.summary().levelsPlayed != played) {
                played = bot.summary().levelsPlayed;
                figures.afterUnit(played, *store);
                // The menus send a player whose tutorial is not done through it first.
                if (played % kTutorialEvery == 0)
                    store->setInt("tc", 0);
            }
            if (bot.finished() || engine.quitRequested())
                break;
            const std::uint64_t loads = engine.scenes().loadCount();
            const auto start = std::chrono::steady_clock::now();
            engine.frame(1.0f / 60);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            figures.frame(took);
            if (engine.scenes().loadCount() == loads)
                longestPlayFrame = std::max(longestPlayFrame, took);
            if (engine.scenes().activeSceneName() != scene) {
                scene = engine.scenes().activeSceneName();
                tutorials += scene == game::scene_names::kTutorial ? 1 : 0;
            }
        }
        figures.end(*store);
        state.counters["game_s"] = bot.summary().seconds;
        state.counters["levels_complete"] = bot.summary().levelsComplete;
    }
    ew::Log::closeFile();
    std::uintmax_t logBytes = 0;
    for (const char* name :
         {"emberwing.log", "emberwing.log.1", "emberwing.log.2", "emberwing.log.3"})
        logBytes += bytesOf(std::filesystem::path(dir) / name);
    std::filesystem::remove_all(dir);
    state.counters["tutorials"] = tutorials;
    state.counters["log_bytes"] = static_cast<double>(logBytes);
    state.counters["longest_play_frame_ms"] = longestPlayFrame * 1000;
    figures.report(played);
}
BENCHMARK(BM_SoakMenus)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

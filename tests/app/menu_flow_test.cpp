// The whole way from launch through the menus, run as a player would: the real executable,
// headless, with timed input files from tests/data/input/menus that click the menus' buttons,
// checked against the saved keys and the scenes it loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"
#include "support/RunGame.h"

namespace app {
namespace {

std::filesystem::path testData() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
}
std::string input(const char* name) {
    return (testData() / "input" / "menus" / name).string();
}
// Settings of the simulated ads, from tests/data/ads.
std::string adsSim(const char* name) {
    return (testData() / "ads" / name).string();
}

class MenuFlow : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = ew::test::makeTempDir("menu-flow"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Unless the run says otherwise, no ad fills: most scripts' timings leave no room for ads.
    ew::test::GameRun run(std::vector<std::string> args, const std::string& dir,
                          const char* ads = "no_fill.json") {
        std::vector<std::string> all{"--headless", "--data-dir", dir, "--ads-sim", adsSim(ads)};
        all.insert(all.end(), args.begin(), args.end());
        return ew::test::runGame(all);
    }
    // The lines of a JSON-lines file that hold `text`.
    static std::vector<std::string> linesWith(const std::string& file, const std::string& text) {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.find(text) != std::string::npos)
                out.push_back(line);
        }
        return out;
    }
    // The "time" of a --trace line.
    static double timeOf(const std::string& line) {
        const auto at = line.find("\"time\":");
        return at == std::string::npos ? -1 : std::stod(line.substr(at + 7));
    }
    ew::test::GameRun play(const char* script, double seconds, const std::string& dir) {
        return run({"--input", input(script), "--seconds", std::to_string(seconds)}, dir);
    }
    // A run from the main menu with an input script, writing its --trace to traceOf(dir).
    ew::test::GameRun fromMenu(const char* script, double seconds, const std::string& dir,
                               std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--scene",     "MainMenu",  "--input",
                                      input(script), "--seconds", std::to_string(seconds),
                                      "--trace",     traceOf(dir)};
        args.insert(args.end(), more.begin(), more.end());
        return run(args, dir);
    }
    static std::string traceOf(const std::string& dir) { return dir + "/trace.jsonl"; }
    // The scenes loaded, in order, from the run's log.
    static std::vector<std::string> scenes(const std::string& dir) {
        std::vector<std::string> out;
        std::ifstream in(std::filesystem::path(dir) / "emberwing.log");
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("scene: ");
            if (at != std::string::npos)
                out.push_back(line.substr(at + 7));
        }
        return out;
    }
    // The --trace events named `name`, in order.
    static std::vector<nlohmann::json> events(const std::string& trace, const char* name) {
        std::vector<nlohmann::json> out;
        for (const std::string& line :
             linesWith(trace, std::string("\"event\":\"") + name + "\"")) {
            out.push_back(nlohmann::json::parse(line));
        }
        return out;
    }
    // One field of each of those events.
    template <typename T>
    static std::vector<T> field(const std::string& trace, const char* name, const char* key) {
        std::vector<T> out;
        for (const nlohmann::json& e : events(trace, name))
            out.push_back(e.at(key).get<T>());
        return out;
    }
    static std::vector<std::string> menuScreens(const std::string& trace) {
        return field<std::string>(trace, "menu_screen", "screen");
    }
    static void checkWholeGame(const ew::test::GameRun& r, const std::string& dir,
                               const std::string& trace = {});
    static int saved(const std::string& dir, const char* key, int fallback = -99) {
        return ew::SettingsStore::open(dir)->getInt(key, fallback);
    }
    static bool savedKey(const std::string& dir, const std::string& key) {
        return ew::SettingsStore::open(dir)->hasKey(key);
    }
    // A returning player's folder: consent answered, first-start gift given, today's daily
    // gift taken (runs with --local-time kToday), tutorial done or not.
    static constexpr const char* kToday = "2026-03-06T10:00:00";
    static void returningPlayer(const std::string& dir,
                                std::initializer_list<std::pair<const char*, int>> values) {
        auto store = ew::SettingsStore::open(dir);
        ew::SettingsStore::Batch batch(*store);
        store->setInt("TermsShown", 1);
        store->setInt("userConsent", 0);
        store->setInt("FirstTimeLogin", 1);
        store->setString("LastDateTime", "2026-03-06T09:00:00");
        for (const auto& [key, value] : values)
            store->setInt(key, value);
    }
    std::string dir_;
};

TEST_F(MenuFlow, FirstLaunchSecondLaunchAndAnotherPlayerWhoSkips) {
    // A fresh data folder: the prompt, "No", the menu with its first-start gift, a locked level
    // that does nothing, level 1 through the tutorial's seven tasks into the levels.
    const std::string adsTrace = dir_ + "/ads-trace.jsonl";
    const std::string trace = dir_ + "/trace.jsonl";
    const auto first = run({"--input", input("first_launch_no.json"), "--seconds", "35",
                            "--ads-trace", adsTrace, "--trace", trace},
                           dir_);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The menu 15 s of game time after the answer (pressed at 0.5 s).
    const auto loads = events(trace, "scene");
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[1]["name"], "MainMenu");
    EXPECT_NEAR(loads[1]["time"].get<double>(), 15.5, 0.05);
    // Level 2 was locked when clicked; the seven tasks came one by one.
    const auto levels = events(trace, "level_buttons");
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0]["open"], nlohmann::json::parse("[1]"));
    EXPECT_EQ(levels[0]["locks"], nlohmann::json::parse("[2,3,4,5]"));
    EXPECT_EQ(field<int>(trace, "tutorial_task", "task"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The ads manager is initialized with the answer: the SDK starts, and the mediation consent
    // it sets once the SDK is ready is the player's "No".
    const auto initialize = linesWith(adsTrace, "\"event\":\"initialize\"");
    const auto consent = linesWith(adsTrace, "\"event\":\"set_mediation_consent\"");
    EXPECT_EQ(initialize.size(), 1u);
    ASSERT_EQ(consent.size(), 1u);
    EXPECT_NE(consent[0].find("\"granted\":\"false\""), std::string::npos) << consent[0];
    EXPECT_EQ(scenes(dir_),
              (std::vector<std::string>{"Startup", "MainMenu", "Tutorial", "GamePlayTPS"}));
    EXPECT_EQ(saved(dir_, "TermsShown"), 1);
    EXPECT_EQ(saved(dir_, "userConsent"), 0);
    EXPECT_EQ(saved(dir_, "coins"), 50);
    EXPECT_EQ(saved(dir_, "unlockedlevels"), 1);
    EXPECT_EQ(saved(dir_, "tc"), 1);

    // The same folder again: no prompt, no gift, level 1 goes straight to the levels.
    std::filesystem::remove(std::filesystem::path(dir_) / "emberwing.log");
    const auto second = play("second_launch.json", 18, dir_);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(scenes(dir_), (std::vector<std::string>{"Startup", "MainMenu", "GamePlayTPS"}));
    EXPECT_EQ(saved(dir_, "coins"), 50);

    // Another folder skips the tutorial at task 3.
    const std::string other = ew::test::makeTempDir("menu-flow-skip");
    const auto skip =
        run({"--input", input("skip_at_task3.json"), "--seconds", "27", "--trace", traceOf(other)},
            other);
    ASSERT_EQ(skip.exitCode, 0) << skip.err;
    EXPECT_EQ(scenes(other),
              (std::vector<std::string>{"Startup", "MainMenu", "Tutorial", "GamePlayTPS"}));
    EXPECT_EQ(field<int>(traceOf(other), "tutorial_task", "task"), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(saved(other, "tc"), 1);
    EXPECT_EQ(saved(other, "userConsent"), 1);
    std::filesystem::remove_all(other);
}

TEST_F(MenuFlow, AVideoWatchedToTheEndUnlocksALevelAndOneClosedEarlyDoesNot) {
    // The offer on the level selection, then a click on level 2: it starts only if unlocked.
    struct Case {
        const char* ads;
        int unlocked;
        std::vector<std::string> scenes;
    };
    const Case cases[] = {
        {"short_video_watched.json", 2, {"MainMenu", "Tutorial"}},
        {"short_video_closed_early.json", 1, {"MainMenu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        const std::string dir = ew::test::makeTempDir("menu-video");
        const auto r =
            run({"--scene", "MainMenu", "--input", input("video_unlock.json"), "--seconds", "10"},
                dir, c.ads);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(saved(dir, "unlockedlevels"), c.unlocked);
        EXPECT_EQ(scenes(dir), c.scenes);
        EXPECT_EQ(saved(dir, "coins"), 50) << "the unlock video pays no coins";
        std::filesystem::remove_all(dir);
    }
}

TEST_F(MenuFlow, WithNoVideoLoadedTheNoticeGoesTwoSecondsAfterTheFirstPress) {
    // Two presses a second apart: the second does not prolong the notice.
    const std::string trace = dir_ + "/trace.jsonl";
    const auto r = run({"--scene", "MainMenu", "--input", input("no_video.json"), "--seconds", "6",
                        "--trace", trace},
                       dir_);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto shown = linesWith(trace, "\"event\":\"no_video_shown\"");
    const auto hidden = linesWith(trace, "\"event\":\"no_video_hidden\"");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_NEAR(timeOf(shown[0]), 2.0, 0.05);
    EXPECT_NEAR(timeOf(hidden[0]) - timeOf(shown[0]), 2.0, 0.05);
    EXPECT_EQ(saved(dir_, "unlockedlevels"), 1) << "nothing unlocked";
}

TEST_F(MenuFlow, EscapeAsksToQuitOnTheMainScreenOnlyAndYesEndsTheRun) {
    // Escape on the main screen, "No"; then Escape on the level selection, in the store and
    // twice in the tutorial, each followed by a click on that screen's own button.
    const std::string trace = traceOf(dir_);
    const auto r = fromMenu("escape_on_every_screen.json", 8, dir_);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto asked = events(trace, "exit_asked");
    const auto closed = events(trace, "exit_closed");
    ASSERT_EQ(asked.size(), 1u) << "only the main screen's Escape asks";
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NEAR(asked[0]["time"].get<double>(), 0.6, 0.05);
    EXPECT_NEAR(closed[0]["time"].get<double>(), 1.0, 0.05);
    EXPECT_EQ(menuScreens(trace), (std::vector<std::string>{"main", "levels", "main", "store",
                                                            "main", "levels", "loading"}))
        << "the menu goes on after No, and Escape changes no screen";
    EXPECT_EQ(field<int>(trace, "tutorial_task", "task"), std::vector<int>{0});
    EXPECT_TRUE(events(trace, "pause_shown").empty()) << "Escape does not pause the tutorial";
    EXPECT_EQ(scenes(dir_), (std::vector<std::string>{"MainMenu", "Tutorial", "GamePlayTPS"}));

    // A fresh folder: Escape, "No", Escape, "Yes". The last event names no element: it would
    // fail the run if "Yes" had not ended it.
    const std::string fresh = ew::test::makeTempDir("menu-exit");
    const auto yes =
        run({"--scene", "MainMenu", "--input", input("exit_confirmation.json"), "--seconds", "10"},
            fresh);
    EXPECT_EQ(yes.exitCode, 0) << yes.err;
    std::filesystem::remove_all(fresh);
}

TEST_F(MenuFlow, ALockedLevelDoesNothingAndAPurchaseWithTooFewCoinsIsRefused) {
    // Clicks on locked levels 2 and 5, then the store's first card (100 XP unlocks it, its
    // price is 50). At exactly 50 coins the card's button is off, as for 49.
    struct Case {
        int coins;
        bool bought;
    };
    const Case cases[] = {{49, false}, {50, false}, {51, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins));
        const std::string dir = ew::test::makeTempDir("menu-store");
        returningPlayer(dir, {{"coins", c.coins}, {"currentXP", 100}, {"unlockedlevels", 1}});
        const std::string trace = traceOf(dir);
        const auto r = fromMenu("locked_level_and_store.json", 2.5, dir, {"--local-time", kToday});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(scenes(dir), std::vector<std::string>{"MainMenu"}) << "no level started";
        EXPECT_EQ(menuScreens(trace), (std::vector<std::string>{"main", "levels", "main", "store"}))
            << "the locked levels' clicks left the level selection as it was";
        const auto levels = events(trace, "level_buttons");
        ASSERT_EQ(levels.size(), 1u);
        EXPECT_EQ(levels[0]["open"], nlohmann::json::parse("[1]"));
        EXPECT_EQ(levels[0]["locks"], nlohmann::json::parse("[2,3,4,5]"));
        EXPECT_EQ(levels[0]["grey"], nlohmann::json::parse("[2,3,4,5]"));
        EXPECT_EQ(savedKey(dir, "upgraded0"), c.bought);
        EXPECT_EQ(saved(dir, "coins"), c.bought ? c.coins - 50 : c.coins);
        for (const char* other : {"upgraded1", "upgraded2", "upgraded3"})
            EXPECT_FALSE(savedKey(dir, other)) << other;
        EXPECT_EQ(saved(dir, "unlockedlevels"), 1);
        std::filesystem::remove_all(dir);
    }
}

TEST_F(MenuFlow, MenuLevelResultMenuThreeTimesInOneProcess) {
    // Levels 1, 2 and 1 again, each left through its Leave question; the result screen then
    // leads to the main screen, the store, the main screen.
    returningPlayer(dir_, {{"tc", 1}, {"coins", 40}, {"unlockedlevels", 2}});
    const std::string trace = traceOf(dir_);
    const auto r = fromMenu("three_rounds.json", 23, dir_, {"--local-time", kToday});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(scenes(dir_),
              (std::vector<std::string>{"MainMenu", "GamePlayTPS", "MainMenu", "GamePlayTPS",
                                        "MainMenu", "GamePlayTPS", "MainMenu"}));
    EXPECT_EQ(events(trace, "result_shown").size(), 3u);
    EXPECT_EQ(field<std::string>(trace, "outcome", "outcome"),
              (std::vector<std::string>{"failed", "failed", "failed"}));
    EXPECT_EQ(menuScreens(trace),
              (std::vector<std::string>{"main", "levels", "loading",           // round 1
                                        "main", "levels", "loading",           // round 2
                                        "store", "main", "levels", "loading",  // round 3
                                        "main", "levels"}));
    for (const auto& levels : events(trace, "level_buttons"))
        EXPECT_EQ(levels["open"], nlohmann::json::parse("[1,2]"));
    // Leaving keeps what the level gave (nothing here) and unlocks nothing.
    EXPECT_EQ(saved(dir_, "unlockedlevels"), 2);
    EXPECT_EQ(saved(dir_, "coins"), 40);
    EXPECT_EQ(saved(dir_, "XP"), 0);
    EXPECT_EQ(saved(dir_, "tc"), 1);
    EXPECT_EQ(saved(dir_, "hintSeenLevel1"), 1);
    EXPECT_EQ(saved(dir_, "hintSeenLevel2"), 1);
    EXPECT_EQ(saved(dir_, "currentLevel"), 1) << "the last level played";
}

TEST_F(MenuFlow, TheTutorialLeftUnfinishedTwiceAdvancesBothTimes) {
    // Twice from the pause menu: first after task 3 is reached, then after a bite. The second
    // visit also shoots twice and bites twice: only the first use of each moves it on.
    const std::string trace = traceOf(dir_);
    const auto r = fromMenu("tutorial_left_twice.json", 22.5, dir_);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(scenes(dir_), (std::vector<std::string>{"MainMenu", "Tutorial", "MainMenu",
                                                      "Tutorial", "MainMenu"}));
    EXPECT_EQ(field<int>(trace, "tutorial_task", "task"),
              (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 4}));
    EXPECT_EQ(events(trace, "fireball").size(), 3u);
    EXPECT_FALSE(savedKey(dir_, "tc")) << "left unfinished, so offered again";
}

TEST_F(MenuFlow, TheDailyGiftComesOnALaterDayOfTheMonthOnce) {
    const auto first =
        run({"--scene", "MainMenu", "--local-time", "2025-03-05T10:00:00", "--seconds", "1"}, dir_);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const int coins = saved(dir_, "coins");
    const auto later = run({"--scene", "MainMenu", "--local-time", "2025-03-06T09:00:00", "--input",
                            input("daily_gift.json"), "--seconds", "1"},
                           dir_);
    ASSERT_EQ(later.exitCode, 0) << later.err << " (the gift's panel was not on screen)";
    EXPECT_EQ(saved(dir_, "coins"), coins + 50);
    const auto again = run({"--scene", "MainMenu", "--local-time", "2025-03-06T18:00:00", "--input",
                            input("daily_gift.json"), "--seconds", "1"},
                           dir_);
    EXPECT_EQ(again.exitCode, 2) << "no second gift that day, so no panel to close";
    EXPECT_EQ(saved(dir_, "coins"), coins + 50);

    const auto bad = run({"--local-time", "tomorrow"}, dir_);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--local-time"), std::string::npos);
}

TEST_F(MenuFlow, TheBotCompletesTheWholeGameThroughTheMenus) {
    // Without ads, and with the simulated ads as they come: there an interstitial as a level
    // starts sends the game to the background, which pauses it, and the bot resumes.
    const std::string withAds = ew::test::makeTempDir("menu-flow-ads");
    for (const std::string& dir : {dir_, withAds}) {
        SCOPED_TRACE(dir == dir_ ? "no ads" : "the ads' defaults");
        const std::string trace = dir + "/trace.jsonl";
        checkWholeGame(dir == dir_ ? run({"--autoplay", "--trace", trace}, dir)
                                   : ew::test::runGame({"--headless", "--data-dir", dir,
                                                        "--autoplay", "--trace", trace}),
                       dir, trace);
    }
    std::filesystem::remove_all(withAds);
}

void MenuFlow::checkWholeGame(const ew::test::GameRun& r, const std::string& dir,
                              const std::string& trace) {
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);) {
        if (!line.empty() && line[0] == '{')
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 6u) << r.out;
    for (int level = 1; level <= 5; ++level) {
        const std::string& l = lines[static_cast<std::size_t>(level - 1)];
        EXPECT_NE(l.find("\"level\": " + std::to_string(level)), std::string::npos) << l;
        EXPECT_NE(l.find("\"outcome\": \"complete\""), std::string::npos) << l;
    }
    EXPECT_NE(lines.back().find("\"run\": \"complete\""), std::string::npos) << lines.back();
    EXPECT_EQ(saved(dir, "unlockedlevels"), 6);
    EXPECT_EQ(saved(dir, "tc"), 1);
    EXPECT_EQ(saved(dir, "TermsShown"), 1);
    const auto loaded = scenes(dir);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "Tutorial"), 1);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "GamePlayTPS"), 5);
    // From the start-up scene, then back from each of the first four levels.
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "MainMenu"), 5)
        << "menu, level, result, menu, again and again in one process";
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"Startup", "MainMenu", "Tutorial", "GamePlayTPS",
                                        "MainMenu", "GamePlayTPS", "MainMenu", "GamePlayTPS",
                                        "MainMenu", "GamePlayTPS", "MainMenu", "GamePlayTPS"}));

    // Each visit to the level selection, the first before the tutorial, then one after each
    // won level: the won level's successor answers, white and without its lock.
    const auto levels = events(trace, "level_buttons");
    ASSERT_EQ(levels.size(), 5u);
    for (std::size_t won = 0; won < levels.size(); ++won) {
        SCOPED_TRACE("levels won " + std::to_string(won));
        nlohmann::json open = nlohmann::json::array(), locked = nlohmann::json::array();
        for (int level = 1; level <= 5; ++level)
            (level <= static_cast<int>(won) + 1 ? open : locked).push_back(level);
        EXPECT_EQ(levels[won]["open"], open);
        EXPECT_EQ(levels[won]["locks"], locked);
        EXPECT_EQ(levels[won]["grey"], locked);
    }
    // Back from a won level, the menu opens on the level selection.
    const auto screens = menuScreens(trace);
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "main"), 1) << "only at the start";
}

}  // namespace
}  // namespace app

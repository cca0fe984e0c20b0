// The whole way from launch through the menus, run as a player would: the real executable,
// headless, with timed input files from tests/data/input/menus that click the menus' buttons,
// checked against the saved keys and the scenes it loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"
#include "support/RunGame.h"

namespace app {
namespace {

std::string input(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "input" /
            "menus" / name)
        .string();
}

class MenuFlow : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = ew::test::makeTempDir("menu-flow"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    ew::test::GameRun run(std::vector<std::string> args, const std::string& dir) {
        // The scripts' timings leave no room for ads: none fills, so none covers the menus.
        const std::string noAds = (std::filesystem::path(__FILE__).parent_path().parent_path() /
                                   "data" / "ads" / "no_fill.json")
                                      .string();
        std::vector<std::string> all{"--headless", "--data-dir", dir, "--ads-sim", noAds};
        all.insert(all.end(), args.begin(), args.end());
        return ew::test::runGame(all);
    }
    ew::test::GameRun play(const char* script, double seconds, const std::string& dir) {
        return run({"--input", input(script), "--seconds", std::to_string(seconds)}, dir);
    }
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
    static void checkWholeGame(const ew::test::GameRun& r, const std::string& dir);
    static int saved(const std::string& dir, const char* key, int fallback = -99) {
        return ew::SettingsStore::open(dir)->getInt(key, fallback);
    }
    std::string dir_;
};

TEST_F(MenuFlow, FirstLaunchSecondLaunchAndAnotherPlayerWhoSkips) {
    // A fresh data folder: the prompt, "No", the menu with its first-start gift, a locked level
    // that does nothing, level 1 through the tutorial's seven tasks into the levels.
    const auto first = play("first_launch_no.json", 35, dir_);
    ASSERT_EQ(first.exitCode, 0) << first.err;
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
    const auto skip = play("skip_at_task3.json", 27, other);
    ASSERT_EQ(skip.exitCode, 0) << skip.err;
    EXPECT_EQ(scenes(other),
              (std::vector<std::string>{"Startup", "MainMenu", "Tutorial", "GamePlayTPS"}));
    EXPECT_EQ(saved(other, "tc"), 1);
    EXPECT_EQ(saved(other, "userConsent"), 1);
    std::filesystem::remove_all(other);
}

TEST_F(MenuFlow, EscapeAsksToQuitAndYesEndsTheRun) {
    // The last event names no element: it would fail the run if "Yes" had not ended it.
    const auto r =
        run({"--scene", "MainMenu", "--input", input("exit_confirmation.json"), "--seconds", "10"},
            dir_);
    EXPECT_EQ(r.exitCode, 0) << r.err;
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
        checkWholeGame(dir == dir_
                           ? run({"--autoplay"}, dir)
                           : ew::test::runGame({"--headless", "--data-dir", dir, "--autoplay"}),
                       dir);
    }
    std::filesystem::remove_all(withAds);
}

void MenuFlow::checkWholeGame(const ew::test::GameRun& r, const std::string& dir) {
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
}

}  // namespace
}  // namespace app

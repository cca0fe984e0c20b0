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
    const std::string adsTrace = dir_ + "/ads-trace.jsonl";
    const auto first =
        run({"--input", input("first_launch_no.json"), "--seconds", "35", "--ads-trace", adsTrace},
            dir_);
    ASSERT_EQ(first.exitCode, 0) << first.err;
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
    const auto skip = play("skip_at_task3.json", 27, other);
    ASSERT_EQ(skip.exitCode, 0) << skip.err;
    EXPECT_EQ(scenes(other),
              (std::vector<std::string>{"Startup", "MainMenu", "Tutorial", "GamePlayTPS"}));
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

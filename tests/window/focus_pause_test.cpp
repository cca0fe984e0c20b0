// Leaving the game's window pauses the level, as a phone app going to the background does:
// xdotool takes the X input focus away from the window and gives it back, on a virtual display.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"

namespace ew::test {
namespace {

using nlohmann::json;

using FocusPause = WindowFixture;

TEST_F(FocusPause, LeavingTheWindowPausesAndComingBackKeepsThePauseMenu) {
    ASSERT_NO_FATAL_FAILURE(launch({"--level", "1", "--seconds", "120"}));
    xdo({"windowfocus", "--sync", window_});
    sleepSeconds(0.5);
    ASSERT_EQ(countEvents("app_background"), 0) << "a focused window is not left";

    // The focus goes to the root window: nothing of the game has it any more.
    const CommandResult search = runCommand({"xdotool", "search", "--maxdepth", "0", "--name", ""});
    const std::string root = search.out.substr(0, search.out.find('\n'));
    ASSERT_FALSE(root.empty());
    xdo({"windowfocus", root});
    ASSERT_TRUE(waitForEvent("app_background")) << "losing the focus sent no background notice";
    ASSERT_TRUE(waitForEvent("pause_shown")) << "losing the focus did not pause the level";

    xdo({"windowfocus", "--sync", window_});
    ASSERT_TRUE(waitForEvent("app_foreground")) << "the focus back sent no foreground notice";
    sleepSeconds(0.5);
    EXPECT_EQ(countEvents("pause_hidden"), 0) << "coming back must leave the pause menu up";

    // Away and back again while paused: one more notice each, the menu still up.
    xdo({"windowfocus", root});
    ASSERT_TRUE(waitForEvent("app_background", 20, 2));
    xdo({"windowfocus", "--sync", window_});
    ASSERT_TRUE(waitForEvent("app_foreground", 20, 2));

    EXPECT_EQ(game_->stop(20), 0);
    const std::vector<json> lines = traceLines();
    ASSERT_FALSE(lines.empty());
    const json& summary = lines.back();
    ASSERT_EQ(summary.value("event", ""), "summary") << summary;
    EXPECT_EQ(summary["pauseShown"], 1);
    EXPECT_EQ(summary["pauseOpen"], true);
}

}  // namespace
}  // namespace ew::test

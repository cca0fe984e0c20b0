// Real mouse and key events through the game's window: xdotool moves the X pointer, presses
// and releases the button and types Escape on a virtual display, as a player would; the
// game's --trace record shows what the level made of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"

namespace ew::test {
namespace {

using nlohmann::json;

// The level display's controls, in 1280x720 window pixels.
constexpr int kGroundX = 400, kGroundY = 300;  // open ground, under no control
constexpr int kFireButtonX = 1170, kFireButtonY = 600;

using WindowInput = WindowFixture;

TEST_F(WindowInput, TapShootsDragAimsTheBreathEscapePauses) {
    // Real time, as a player plays; the time limit only guards against a hang.
    launch({"--level", "1", "--seconds", "120"});
    sleepSeconds(1.5);  // the level under way, the fireball launcher ready

    // A tap on the open ground: press, release.
    moveTo(kGroundX, kGroundY);
    xdo({"mousedown", "1"});
    sleepSeconds(0.1);
    xdo({"mouseup", "1"});
    const auto fireball = waitForEvent("fireball");
    ASSERT_TRUE(fireball) << "the tap launched no fireball";
    EXPECT_EQ((*fireball)["count"], 1);

    // The fire button switches the breath on; a press dragged across the ground aims it.
    moveTo(kFireButtonX, kFireButtonY);
    xdo({"click", "1"});
    sleepSeconds(0.3);
    moveTo(kGroundX, kGroundY);
    xdo({"mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        moveTo(kGroundX + 30 * step, kGroundY);
        sleepSeconds(0.05);
    }
    const auto breathOn = waitForEvent("breath_on");
    for (int step = 1; step <= 10; ++step) {
        moveTo(kGroundX + 300 + 20 * step, kGroundY + 10 * step);
        sleepSeconds(0.05);
    }
    xdo({"mouseup", "1"});
    ASSERT_TRUE(breathOn) << "dragging with the breath on never aimed it";
    const auto breathOff = waitForEvent("breath_off");
    ASSERT_TRUE(breathOff) << "releasing the finger did not end the breath";
    const json from = (*breathOn)["aim"];
    const json to = (*breathOff)["aim"];
    const double moved = std::hypot(to[0].get<double>() - from[0].get<double>(),
                                    to[2].get<double>() - from[2].get<double>());
    EXPECT_GT(moved, 0.5) << "the aim did not follow the drag: " << from << " -> " << to;

    // Escape is the back key: it opens the pause menu, and a second press closes it.
    xdo({"windowfocus", window_});
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitForEvent("pause_shown")) << "Escape did not open the pause menu";
    xdo({"key", "Escape"});
    ASSERT_TRUE(waitForEvent("pause_hidden")) << "a second Escape did not close it";

    // A quit request ends the run as a closed window does; the summary closes the record.
    EXPECT_EQ(game_->stop(20), 0);
    const std::vector<json> lines = traceLines();
    ASSERT_FALSE(lines.empty());
    const json& summary = lines.back();
    ASSERT_EQ(summary.value("event", ""), "summary") << summary;
    EXPECT_EQ(summary["fireballs"], 1) << "the drag must not shoot";
    EXPECT_GT(summary["breathFrames"].get<long>(), 0);
    EXPECT_EQ(summary["backKeyPresses"], 2);
    EXPECT_EQ(summary["pauseShown"], 1);
    EXPECT_EQ(summary["pauseOpen"], false);
    EXPECT_EQ(summary["levelPart"], 0);
}

}  // namespace
}  // namespace ew::test

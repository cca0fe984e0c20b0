// Leaving asks first, in the real window: xdotool clicks "Leave", then "No" (the level goes on),
// then "Leave" and "Yes" (the play fails as leaving does, and the result screen follows).
#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace ew::test {
namespace {

// In 1280x720 window pixels; the top bar lies below the strip kept free for the banner.
constexpr int kLeaveX = 1120, kLeaveY = 96 + 45;
constexpr int kYesX = 500, kNoX = 780, kAnswerY = 430;

using WindowLeave = WindowFixture;

TEST_F(WindowLeave, LeaveAsksNoPlaysOnYesLeaves) {
    launch({"--level", "1", "--seconds", "120"});
    sleepSeconds(1.0);

    clickAt(kLeaveX, kLeaveY);
    ASSERT_TRUE(waitForEvent("leave_asked")) << "Leave did not ask";
    EXPECT_EQ(countEvents("outcome"), 0) << "Leave ended the level without asking";

    clickAt(kNoX, kAnswerY);
    ASSERT_TRUE(waitForEvent("leave_closed")) << "No did not close the question";
    sleepSeconds(1.5);
    EXPECT_TRUE(game_->running());
    EXPECT_EQ(countEvents("outcome"), 0) << "No ended the level";
    EXPECT_EQ(countEvents("result_shown"), 0);

    clickAt(kLeaveX, kLeaveY);
    ASSERT_TRUE(waitForEvent("leave_asked", 20, 2)) << "Leave did not ask a second time";
    clickAt(kYesX, kAnswerY);
    const auto outcome = waitForEvent("outcome");
    ASSERT_TRUE(outcome) << "Yes did not end the level";
    EXPECT_EQ((*outcome)["outcome"], "failed");
    // The result screen two real seconds later.
    const auto result = waitForEvent("result_shown", 20);
    ASSERT_TRUE(result) << "no result screen after leaving";
    EXPECT_GE((*result)["time"].get<double>() - (*outcome)["time"].get<double>(), 1.9);
    EXPECT_EQ(game_->stop(20), 0);
}

}  // namespace
}  // namespace ew::test

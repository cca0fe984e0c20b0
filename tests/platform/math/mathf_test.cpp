/*
 * Checks the scalar helpers for wrapping, interpolation, stepping and smoothing, largely through
 * small tables of input and expected output. Angles are in degrees, and the cases cluster around
 * 0, 180 and 360, where wrapping changes the answer. Other cases cover clamping, empty ranges and
 * zero time steps.
 */
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

namespace ew::mathf {
namespace {

TEST(Mathf, RepeatWrapsIntoHalfOpenRange) {
    struct Case {
        float t, length, expected;
    } cases[] = {
        {0.0f, 360.0f, 0.0f},   {370.0f, 360.0f, 10.0f}, {-10.0f, 360.0f, 350.0f},
        {360.0f, 360.0f, 0.0f}, {720.5f, 360.0f, 0.5f},  {-1e-7f, 360.0f, 0.0f},
        {2.5f, 1.0f, 0.5f},     {3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float r = repeat(c.t, c.length);
        EXPECT_NEAR(r, c.expected, 1e-4f) << "repeat(" << c.t << ", " << c.length << ")";
        // A length of 0 yields 0, which cannot be below the length, so the range check is skipped.
        // For t = -1e-7, adding 360 rounds to 360 in float, so repeat must still bring the result
        // under the limit.
        if (c.length > 0) {
            EXPECT_GE(r, 0.0f);
            EXPECT_LT(r, c.length);
        }
    }
}

TEST(Mathf, DeltaAngleTakesTheShortWayRound) {
    struct Case {
        // Results lie above -180 and up to 180: both half turns, to 180 and to -180, report +180,
        // and 350 to 10 is +20 rather than -340.
        float from, to, expected;
    } cases[] = {
        {0, 90, 90},   {0, 270, -90},  {350, 10, 20}, {10, 350, -20},
        {0, 180, 180}, {0, -180, 180}, {720, 30, 30}, {-30, 30, 60},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(deltaAngle(c.from, c.to), c.expected, 1e-4f) << c.from << " -> " << c.to;
    }
}

TEST(Mathf, InterpolationClampsWhereTheNameSaysSo) {
    EXPECT_FLOAT_EQ(lerp(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_FLOAT_EQ(inverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(inverseLerp(2, 4, 10), 1);
    // A reversed range works too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(inverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(inverseLerp(3, 3, 3), 0);  // empty range stays finite
    EXPECT_FLOAT_EQ(clamp01(-0.5f), 0);
    EXPECT_FLOAT_EQ(clamp(7, 0, 5), 5);
}

TEST(Mathf, MoveTowardsStopsExactlyOnTarget) {
    struct Case {
        float current, target, maxDelta, expected;
    } cases[] = {
        {0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10}, {10, 10, 3, 10}, {0, 1e-3f, 0.5f, 1e-3f},
    };
    for (const Case& c : cases) {
        // When less than maxDelta remains, the target itself is returned: 9 towards 10 by 3 gives
        // 10, not 12.
        EXPECT_FLOAT_EQ(moveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
}

TEST(Mathf, SmoothStepEasesBetweenEndpoints) {
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 0), 10);
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 1), 20);
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 0.5f), 15);
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 2), 20);
    // Eased: slower than linear near the start.
    EXPECT_LT(smoothStep(0, 1, 0.1f), 0.1f);
}

TEST(Mathf, SignTreatsZeroAsPositive) {
    EXPECT_EQ(sign(-0.1f), -1.0f);
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(5.0f), 1.0f);
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    EXPECT_TRUE(approximately(1.0f, 1.000001f));
    EXPECT_FALSE(approximately(1.0f, 1.001f));
    // The gap of 0.5 is only 5e-6 of the value, while the rejected 0.001 above is 1e-3 of its
    // value.
    EXPECT_TRUE(approximately(100000.0f, 100000.5f));
    EXPECT_TRUE(approximately(0.0f, 0.0f));
}

TEST(Mathf, LerpAngleCrossesZero) {
    // The result is not wrapped: 350 plus half of the 20 degree arc is 360, not 0.
    EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(moveTowardsAngle(350, 10, 5), 355, 1e-4f);
    // Only 20 degrees remain, so the step ends on the target as given, 10 and not 370.
    EXPECT_NEAR(moveTowardsAngle(350, 10, 50), 10, 1e-4f);
}

TEST(Mathf, SmoothDampReachesTargetWithoutOvershoot) {
    // v carries the velocity from one call to the next, so it must outlive the loop and start at 0
    // for a motion from rest. The 600 steps cover 10 seconds.
    float v = 0;
    float x = 0;
    for (int i = 0; i < 600; ++i) {
        x = smoothDamp(x, 10, v, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    // A zero step changes nothing and cannot divide by zero.
    float v2 = 1;
    EXPECT_EQ(smoothDamp(3, 10, v2, 0.3f, 0), 3);
}

}  // namespace
}  // namespace ew::mathf

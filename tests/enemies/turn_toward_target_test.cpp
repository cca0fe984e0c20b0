#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "enemies/TurnTowardTarget.h"
#include "platform/math/Quat.h"

namespace game {
namespace {

using ew::Quat;
using ew::Vec3;

struct TurnCase {
    const char* name;
    Vec3 target;
    float frameTime;
    Vec3 expectedForward;  // after the step, from identity at the origin
};

class TurnTowardTargetCases : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnTowardTargetCases, TurnsAboutTheVerticalOnly) {
    const TurnCase& c = GetParam();
    const Quat q = turnTowardTarget(Quat::identity(), Vec3::zero(), c.target, c.frameTime);
    ASSERT_TRUE(ew::isFinite(q));
    EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
    const Vec3 f = q * Vec3::forward();
    EXPECT_NEAR(f.x, c.expectedForward.x, 1e-4f);
    EXPECT_NEAR(f.y, c.expectedForward.y, 1e-4f);
    EXPECT_NEAR(f.z, c.expectedForward.z, 1e-4f);
    EXPECT_NEAR((q * Vec3::up()).y, 1.0f, 1e-4f) << "stays upright";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TurnTowardTargetCases,
    ::testing::Values(
        // A factor of 2 x frame time of 1 or more lands on the goal.
        TurnCase{"Right", {10, 0, 0}, 0.5f, {1, 0, 0}},
        TurnCase{"Left", {-3, 0, 0}, 0.75f, {-1, 0, 0}},
        TurnCase{"RightAndAbove", {10, 10, 0}, 0.5f, {1, 0, 0}},
        TurnCase{"RightAndBelow", {5, -20, 0}, 2.0f, {1, 0, 0}},
        TurnCase{"AheadStaysAhead", {0, 4, 7}, 0.016f, {0, 0, 1}},
        // Half way (factor 0.5) from forward to right is 45 degrees after normalising.
        TurnCase{"HalfWayRight", {10, 0, 0}, 0.25f, {0.70710678f, 0, 0.70710678f}},
        // Straight overhead or at the enemy itself: no yaw to take, the rotation is kept.
        TurnCase{"StraightAbove", {0, 10, 0}, 0.5f, {0, 0, 1}},
        TurnCase{"StraightBelow", {0, -10, 0}, 0.5f, {0, 0, 1}},
        TurnCase{"AtTheEnemy", {0, 0, 0}, 0.5f, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TurnTowardTarget, KeepsTheRotationForDirectionsWithoutHorizontalLength) {
    const Quat facingLeft = Quat::euler(0, -90, 0);
    for (Vec3 target : {Vec3{0, 25, 0}, Vec3{0, -3, 0}, Vec3{0, 0, 0}}) {
        const Quat q = turnTowardTarget(facingLeft, Vec3::zero(), target, 0.5f);
        EXPECT_EQ(q, facingLeft);
    }
}

TEST(TurnTowardTarget, NeverWritesANonFiniteRotation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Quat start = Quat::euler(0, 30, 0);
    struct Bad {
        Vec3 target;
        float dt;
    };
    for (const Bad& b : {Bad{{nan, 0, 1}, 0.02f}, Bad{{inf, 0, 1}, 0.02f}, Bad{{1, 0, 1}, nan},
                         Bad{{1e-7f, 50, 0}, 0.02f}, Bad{{1e30f, 0, 1e30f}, 0.02f}}) {
        const Quat q = turnTowardTarget(start, Vec3::zero(), b.target, b.dt);
        EXPECT_TRUE(ew::isFinite(q));
    }
}

TEST(TurnTowardTarget, DragonStraightAboveAnEnemyThatAlreadyTurned) {
    // The archer has turned toward the dragon, which then flies right over it.
    Quat q = Quat::identity();
    for (int i = 0; i < 30; ++i)
        q = turnTowardTarget(q, {0, 0, 0}, {5, 2, 5}, 1.0f / 60);
    const Quat turned = q;
    q = turnTowardTarget(q, {0, 0, 0}, {0, 12, 0}, 1.0f / 60);
    EXPECT_TRUE(ew::isFinite(q));
    EXPECT_EQ(q, turned);
}

TEST(TurnTowardTarget, GoalTakesTiltFromTheCurrentRotationAndYawFromTheLook) {
    // Goal (C.x, L.y, C.z, L.w), normalised by the full step: a tilted enemy keeps its tilt.
    const Quat tilted = Quat::euler(10, 0, 0);
    const Quat q = turnTowardTarget(tilted, Vec3::zero(), {0, 0, 10}, 0.5f);
    const float n = std::sqrt(tilted.x * tilted.x + 1.0f);
    EXPECT_NEAR(q.x, tilted.x / n, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    EXPECT_NEAR(q.w, 1.0f / n, 1e-5f);
}

TEST(TurnTowardTarget, TurnsFasterTheLargerTheRemainingAngle) {
    const float dt = 1.0f / 60;
    auto stepAngle = [&](Vec3 target) {
        const Quat q = turnTowardTarget(Quat::identity(), Vec3::zero(), target, dt);
        return ew::angle(Quat::identity(), q);
    };
    EXPECT_GT(stepAngle({10, 0, -1}), stepAngle({10, 0, 10}));
    EXPECT_GT(stepAngle({10, 0, 10}), stepAngle({1, 0, 10}));
}

}  // namespace
}  // namespace game

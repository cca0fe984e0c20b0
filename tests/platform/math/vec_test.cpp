/*
 * Checks the vector types against small hand-worked examples, in which right is +X, up is +Y and
 * forward is +Z. Results that floats hold exactly can be compared with EXPECT_EQ, while those that
 * go through a square root, an angle or many small steps get a tolerance. The tests share no
 * state, so their order doesn't matter.
 */
#include "platform/math/Vec.h"

#include <gtest/gtest.h>

#include <limits>

#include "MathTestUtil.h"

namespace ew {
namespace {

using test::near;

TEST(Vec3, CrossOfBasisFollowsTheLeftHandedAxes) {
    // With the plain component formula, up x forward is right in our frame.
    struct Case {
        Vec3 a, b, expected;
    } cases[] = {
        {Vec3::up(), Vec3::forward(), Vec3::right()}, {Vec3::forward(), Vec3::right(), Vec3::up()},
        {Vec3::right(), Vec3::up(), Vec3::forward()}, {Vec3::forward(), Vec3::up(), Vec3::left()},
        {Vec3::one(), Vec3::one(), Vec3::zero()},
    };
    for (const Case& c : cases) {
        // Swapping the operands flips the sign: up x forward is +X, but forward x up is -X, which
        // is left. Parallel vectors give zero.
        EXPECT_EQ(cross(c.a, c.b), c.expected) << c.a << " x " << c.b;
    }
}

TEST(Vec3, NormalizedGivesZeroForTinyVectors) {
    struct Case {
        Vec3 v, expected;
    } cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-6f, 0, 0}, {0, 0, 0}},
        {{0, -2e-5f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        // The cutoff lies between the lengths 1e-6 and 2e-5: the shorter vector becomes zero,
        // while the longer one is still scaled to length 1.
        EXPECT_TRUE(near(c.v.normalized(), c.expected, 1e-5f)) << c.v;
    }
    EXPECT_EQ(Vec2(0, 1e-7f).normalized(), Vec2::zero());
    EXPECT_TRUE(near(Vec2(-3, 4).normalized(), Vec2(-0.6f, 0.8f), 1e-6f));
}

TEST(Vec3, ArithmeticAndCompoundOperatorsAgree) {
    Vec3 a{1, 2, 3};
    const Vec3 b{4, -5, 6};
    EXPECT_EQ(a + b, Vec3(5, -3, 9));
    EXPECT_EQ(a - b, Vec3(-3, 7, -3));
    EXPECT_EQ(-a, Vec3(-1, -2, -3));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(b / 2.0f, Vec3(2, -2.5f, 3));
    EXPECT_EQ(scale(a, b), Vec3(4, -10, 18));
    EXPECT_FLOAT_EQ(dot(a, b), 4 - 10 + 18);
    a += b;
    a -= Vec3{1, 1, 1};
    a *= 2;
    a /= 4;
    EXPECT_EQ(a, Vec3(2, -2, 4));
    EXPECT_NE(a, b);
    EXPECT_FLOAT_EQ(distance(Vec3{1, 1, 1}, Vec3{1, 4, 5}), 5);
    EXPECT_FLOAT_EQ(distance(Vec2{0, 0}, Vec2{3, 4}), 5);
}

TEST(Vec3, LerpIsUnclamped) {
    EXPECT_EQ(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 0.5f), Vec3(1, 2, 3));
    EXPECT_EQ(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 2.0f), Vec3(4, 8, 12));
    EXPECT_EQ(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, -1.0f), Vec3(-2, -4, -6));
}

TEST(Vec3, MoveTowardsStepsAlongTheLineAndLands) {
    struct Case {
        Vec3 from, to;
        float maxDelta;
        Vec3 expected;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {{1, 1, 1}, {1, 1, 1}, 1, {1, 1, 1}},
        {{0, 0, 0}, {3, 4, 0}, 0, {0, 0, 0}},
        {{2, 2, 2}, {2, 2, 2}, 0, {2, 2, 2}},  // no 0/0 when already there
    };
    for (const Case& c : cases) {
        // A step of 2.5 over a distance of 5 covers half the line, hence {1.5, 2, 0}. A step equal
        // to the distance has to land on the target.
        EXPECT_TRUE(near(moveTowards(c.from, c.to, c.maxDelta), c.expected, 1e-5f));
    }
}

TEST(Vec3, ProjectionSplitsAVectorIntoParts) {
    const Vec3 v{3, 4, 5};
    const Vec3 n{0, 2, 0};  // not unit length on purpose
    // The dot product of v and n is 8 and that of n with itself is 4, so the result is 2n = {0, 4,
    // 0}. Without the division it would be {0, 16, 0}.
    EXPECT_TRUE(near(project(v, n), {0, 4, 0}, 1e-6f));
    EXPECT_TRUE(near(projectOnPlane(v, n), {3, 0, 5}, 1e-6f));
    EXPECT_TRUE(near(project(v, n) + projectOnPlane(v, n), v, 1e-6f));
    // A zero normal has no direction to project on.
    EXPECT_EQ(project(v, Vec3::zero()), Vec3::zero());
    EXPECT_EQ(projectOnPlane(v, Vec3::zero()), v);
}

TEST(Vec3, AnglesBetweenDirections) {
    EXPECT_NEAR(angle(Vec3::forward(), Vec3::right()), 90, 1e-4f);
    EXPECT_NEAR(angle(Vec3::forward(), Vec3::back()), 180, 1e-4f);
    EXPECT_NEAR(angle(Vec3::forward(), Vec3{0, 0, 5}), 0, 1e-4f);
    EXPECT_EQ(angle(Vec3::zero(), Vec3::up()), 0);
    // The axis decides the sign: forward x right points along up, so this turn is positive and the
    // one to the left is negative.
    EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-4f);
    EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::left(), Vec3::up()), -90, 1e-4f);
}

TEST(Vec3, ClampMagnitudeAndReflect) {
    EXPECT_TRUE(near(clampMagnitude({0, 6, 8}, 5), {0, 3, 4}, 1e-5f));
    EXPECT_EQ(clampMagnitude({0, 1, 0}, 5), Vec3(0, 1, 0));
    // Twice the part along the normal is taken away: {1, -1, 0} + 2 * {0, 1, 0} = {1, 1, 0}.
    EXPECT_EQ(reflect({1, -1, 0}, Vec3::up()), Vec3(1, 1, 0));
}

TEST(Vec3, IsFiniteRejectsNanAndInfinity) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(isFinite(Vec3{1, 2, 3}));
    EXPECT_FALSE(isFinite(Vec3{inf, 0, 0}));
    EXPECT_FALSE(isFinite(Vec3{0, nan, 0}));
    EXPECT_FALSE(isFinite(Vec3{0, 0, -inf}));
    EXPECT_FALSE(isFinite(Vec2{nan, 0}));
}

TEST(Vec3, SmoothDampConvergesPerAxis) {
    Vec3 v;
    Vec3 p;
    for (int i = 0; i < 600; ++i) {
        // v carries the velocity from one call to the next, so it has to live outside the loop.
        // The 600 steps make 10 seconds, 50 times the smoothing time.
        p = smoothDamp(p, {5, -5, 1}, v, 0.2f, 1.0f / 60.0f);
    }
    EXPECT_TRUE(near(p, {5, -5, 1}, 1e-3f));
}

TEST(Vec3, ConstexprConstructionWorks) {
    constexpr Vec3 a = Vec3::up() + Vec3::right();
    // The asserts need constexpr operators, so a break shows up when the test is compiled, not
    // when it runs.
    static_assert(a.x == 1 && a.y == 1 && a.z == 0);
    constexpr Vec4 h{a, 1};
    static_assert(h.w == 1 && h.xyz() == a);
    constexpr Vec2 v = Vec2{1, 2} * 2.0f;
    static_assert(v == Vec2(2, 4));
    EXPECT_EQ(Vec4(1, 2, 3, 4) + Vec4(1, 1, 1, 1), Vec4(2, 3, 4, 5));
}

}  // namespace
}  // namespace ew

/*
 * Fixes what the quaternion code means by a rotation and checks the operations built on it. The
 * first tests settle the conventions: which way positive angles turn, the Euler order and the
 * product order. Later ones use Euler angles and those products to state what they expect. Results
 * are mostly compared with sameRotation, because q and -q turn vectors alike, while exact
 * comparison is kept for cases that must return a given value. Seeded sweeps cover general
 * rotations, and tables cover poles, opposite directions and zero input.
 */
#include "platform/math/Quat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"

namespace ew {
namespace {

using test::near;
using test::sameRotation;

TEST(QuatConventions, RotatesBasisDirectionsAsTheFrameDefines) {
    // Positive pitch tips forward down, positive yaw swings it right, and positive roll lifts
    // right to up. For pitch 30, forward (0, 0, 1) becomes (0, -sin 30, cos 30) = (0, -0.5,
    // 0.866).
    struct Case {
        const char* name;
        Quat q;
        Vec3 v, expected;
    } cases[] = {
        {"pitch +90 about X takes forward down", Quat::angleAxis(90, Vec3::right()),
         Vec3::forward(), Vec3::down()},
        {"yaw +90 about Y takes forward right", Quat::angleAxis(90, Vec3::up()), Vec3::forward(),
         Vec3::right()},
        {"euler pitch +90", Quat::euler(90, 0, 0), Vec3::forward(), Vec3::down()},
        {"euler pitch -90 looks up", Quat::euler(-90, 0, 0), Vec3::forward(), Vec3::up()},
        {"euler pitch 30", Quat::euler(30, 0, 0), Vec3::forward(), {0, -0.5f, 0.8660254f}},
        {"euler yaw +90", Quat::euler(0, 90, 0), Vec3::forward(), Vec3::right()},
        {"euler yaw -90", Quat::euler(0, -90, 0), Vec3::forward(), Vec3::left()},
        {"euler yaw 180", Quat::euler(0, 180, 0), Vec3::forward(), Vec3::back()},
        {"yaw +90 takes right to back", Quat::euler(0, 90, 0), Vec3::right(), Vec3::back()},
        {"roll +90 takes right up", Quat::euler(0, 0, 90), Vec3::right(), Vec3::up()},
        {"roll leaves forward", Quat::euler(0, 0, 90), Vec3::forward(), Vec3::forward()},
        {"vector form of euler", Quat::euler(Vec3{0, 90, 0}), Vec3::forward(), Vec3::right()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(c.q * c.v, c.expected, 1e-5f)) << c.name;
    }
}

TEST(QuatConventions, EulerAppliesZThenXThenY) {
    // Each case separates the intended order from the other orders.
    struct Case {
        Vec3 euler, v, expected;
    } cases[] = {
        {{90, 90, 0}, Vec3::forward(), Vec3::down()},   // pitch then yaw: still straight down
        {{90, 90, 0}, Vec3::up(), Vec3::right()},       // up pitched to forward, yawed to right
        {{0, 90, 90}, Vec3::right(), Vec3::up()},       // roll first: right becomes up
        {{90, 0, 90}, Vec3::right(), Vec3::forward()},  // roll to up, then pitch to forward
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(Quat::euler(c.euler) * c.v, c.expected, 1e-5f))
            << c.euler << " on " << c.v;
    }
    // Read from the right: roll 50 about Z, then pitch 30 about X, then yaw 40 about Y, which is
    // euler(30, 40, 50) with its arguments in x, y, z order.
    const Quat composed = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                          Quat::angleAxis(50, Vec3::forward());
    EXPECT_TRUE(sameRotation(Quat::euler(30, 40, 50), composed, 1e-6f));
}

TEST(QuatConventions, ProductAppliesRightOperandFirst) {
    test::Lcg rng(7);
    for (int i = 0; i < 200; ++i) {
        const Quat a = rng.rotation();
        const Quat b = rng.rotation();
        const Vec3 v{rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3)};
        // The two sides round differently, hence a tolerance instead of equality.
        ASSERT_TRUE(near((a * b) * v, a * (b * v), 1e-4f));
    }
    // Yaw 90 after pitch 90 is not pitch 90 after yaw 90.
    const Quat pitch = Quat::euler(90, 0, 0);
    const Quat yaw = Quat::euler(0, 90, 0);
    // Pitch takes up to forward, and yaw then takes forward to right. In the next line yaw leaves
    // up alone, so only the pitch shows.
    EXPECT_TRUE(near((yaw * pitch) * Vec3::up(), Vec3::right(), 1e-5f));
    EXPECT_TRUE(near((pitch * yaw) * Vec3::up(), Vec3::forward(), 1e-5f));
}

TEST(QuatEuler, ReadsBackAnglesInTheCanonicalRange) {
    struct Case {
        // Angles read back lie in [0, 360), so -30 returns as 330 and 735 as 15. These rows keep
        // the pitch within 90 degrees of level; beyond that the same rotation reads back as a
        // different triple.
        Vec3 set, expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 40, 50}, {30, 40, 50}},
        {{-30, 200, -10}, {330, 200, 350}},
        {{10, -90, 0}, {10, 270, 0}},
        {{89, 10, 20}, {89, 10, 20}},
        {{-89.5f, 300, 1}, {270.5f, 300, 1}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 got = Quat::euler(c.set).eulerAngles();
        // near compares plain numbers without wrapping, so a 0 that came back as 359.9999 would
        // fail here.
        EXPECT_TRUE(near(got, c.expected, 2e-3f)) << "set " << c.set;
    }
}

TEST(QuatEuler, AtThePolesYawAndRollCombine) {
    // Pitched straight down only y - z is defined, pitched straight up only y + z.
    struct Case {
        Vec3 set;
        // combined is the yaw and roll sum that survives at the pole, wrapped to 0..360: 10 - 60 =
        // -50 gives 310, and 100 + 300 = 400 gives 40. rollSign picks the difference or the sum.
        float pitch, combined, rollSign;
    } cases[] = {
        {{90, 45, 30}, 90, 15, -1},
        {{90, 10, 60}, 90, 310, -1},
        {{-90, 45, 30}, 270, 75, 1},
        {{270, 100, 300}, 270, 40, 1},
    };
    for (const Case& c : cases) {
        const Vec3 got = Quat::euler(c.set).eulerAngles();
        EXPECT_NEAR(got.x, c.pitch, 1e-3f) << c.set;
        // How the angle is split between yaw and roll is left open; only the combination is
        // compared.
        const float combined = mathf::repeat(got.y + c.rollSign * got.z, 360);
        // deltaAngle measures round the circle, so values on either side of 0 still count as
        // close.
        EXPECT_NEAR(mathf::deltaAngle(combined, c.combined), 0, 1e-3f) << c.set << " read " << got;
    }
}

TEST(QuatEuler, RoundTripReproducesTheRotation) {
    // Hand-picked awkward cases, then sweeps close to both poles and over all rotations.
    const Vec3 handPicked[] = {
        {90, 0, 0},
        {90, 10, 20},
        {-90, 10, 20},
        {270, 33, 77},
        {89.999f, 10, 20},
        {90.001f, 1, 2},
        {180, 0, 0},
        {0, 180, 0},
        {0, 0, 180},
        {180, 180, 180},
        {45, 45, 45},
        {-1e-4f, 0, 0},
        {359.999f, 359.999f, 359.999f},
    };
    // Reads the angles of a rotation back, checks their range and rebuilds the rotation from them.
    // The auto return type drops the reference that << yields, so the result is copied out before
    // the temporary dies.
    auto check = [](Vec3 e) {
        const Quat q = Quat::euler(e);
        const Vec3 back = q.eulerAngles();
        for (float a : {back.x, back.y, back.z}) {
            // Written as a negated range test so that a NaN angle is rejected as well.
            if (!(a >= 0.0f && a < 360.0f)) {
                return ::testing::AssertionFailure() << "angle " << a << " out of range for " << e;
            }
        }
        // Rotations are compared, not angles, since one rotation has several triples: (180, 0, 0)
        // is the same turn as (0, 180, 180).
        return sameRotation(Quat::euler(back), q, 2e-5f) << " set " << e << " read " << back;
    };
    for (const Vec3& e : handPicked) {
        EXPECT_TRUE(check(e));
    }
    test::Lcg rng(42);
    for (int k = 1; k <= 7; ++k) {
        // Offsets run from 0.1 down to 1e-7 degrees. Near 90, neighbouring floats are about 7.6e-6
        // apart, so the last two offsets round to the pole itself.
        const float off = std::pow(10.0f, static_cast<float>(-k));
        for (float pole : {90.0f, -90.0f}) {
            for (float side : {-1.0f, 1.0f}) {
                // Steps to both sides of each pole, for example 89.9 and 90.1 for k = 1.
                const Vec3 e{pole + side * off, rng.uniform(-180, 180), rng.uniform(-180, 180)};
                EXPECT_TRUE(check(e));
            }
        }
    }
    for (int i = 0; i < 2000; ++i) {
        // Pitches beyond 90 degrees are included, where the angles read back must differ from the
        // ones set.
        const Vec3 e{rng.uniform(-360, 360), rng.uniform(-360, 360), rng.uniform(-360, 360)};
        ASSERT_TRUE(check(e));
    }
}

TEST(QuatEuler, TiltingUpThroughEulerAnglesKeepsHeading) {
    // Gameplay tilts an aimed object up by rewriting its angles as (x - 20, y, z).
    const Quat aimed = Quat::euler(10, 30, 0);
    const Vec3 e = aimed.eulerAngles();
    // Positive pitch looks down, so 10 - 20 = -10 points 10 degrees above level.
    const Quat tilted = Quat::euler(e.x - 20, e.y, e.z);
    const Vec3 f = tilted * Vec3::forward();
    EXPECT_NEAR(f.y, std::sin(10 * mathf::kDeg2Rad), 1e-5f);  // now 10 degrees above level
    // Heading is measured from +Z towards +X, the same sense as positive yaw, so the original 30
    // degrees must come back.
    EXPECT_NEAR(std::atan2(f.x, f.z) * mathf::kRad2Deg, 30, 1e-3f);
}

TEST(QuatLookRotation, LooksAlongForwardWithUpKeptUp) {
    struct Case {
        const char* name;
        // For (-1, -sqrt 2, 1) the horizontal length is sqrt 2 and so is the drop, giving pitch
        // 45, and the heading is atan2(-1, 1) = -45. In the last row only the part of up
        // perpendicular to forward counts, which leaves plain up.
        Vec3 forward, up;
        Quat expected;
    } cases[] = {
        {"world forward", Vec3::forward(), Vec3::up(), Quat::identity()},
        {"right", Vec3::right(), Vec3::up(), Quat::euler(0, 90, 0)},
        {"back", Vec3::back(), Vec3::up(), Quat::euler(0, 180, 0)},
        {"45 down", {0, -1, 1}, Vec3::up(), Quat::euler(45, 0, 0)},
        {"yaw 45, unnormalised", {3, 0, 3}, Vec3::up(), Quat::euler(0, 45, 0)},
        {"down and left", {-1, -std::sqrt(2.0f), 1}, Vec3::up(), Quat::euler(45, -45, 0)},
        {"rolled by up = right", Vec3::forward(), Vec3::right(), Quat::euler(0, 0, -90)},
        {"up not perpendicular", Vec3::forward(), {0, 1, 1}, Quat::identity()},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::lookRotation(c.forward, c.up);
        EXPECT_TRUE(sameRotation(q, c.expected, 1e-5f)) << c.name;
        EXPECT_TRUE(near(q * Vec3::forward(), c.forward.normalized(), 1e-5f)) << c.name;
    }
}

TEST(QuatLookRotation, DegenerateInputsStayFiniteAndLookAlongForward) {
    struct Case {
        const char* name;
        // In all but the zero up row, forward is parallel or nearly parallel to up, so their cross
        // product gives no usable right axis and another has to be chosen.
        Vec3 forward, up;
    } cases[] = {
        {"straight up", Vec3::up(), Vec3::up()},
        {"straight down", Vec3::down(), Vec3::up()},
        {"scaled up", {0, 7, 0}, Vec3::up()},
        {"along custom up", Vec3::right(), Vec3::right()},
        {"against custom up", Vec3::back(), Vec3::forward()},
        {"zero up", Vec3::forward(), Vec3::zero()},
        {"almost up", {1e-7f, 1, 0}, Vec3::up()},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::lookRotation(c.forward, c.up);
        ASSERT_TRUE(isFinite(q)) << c.name;
        EXPECT_NEAR(q.length(), 1, 1e-5f) << c.name;
        EXPECT_TRUE(near(q * Vec3::forward(), c.forward.normalized(), 1e-5f)) << c.name;
    }
    // Looking straight up or down tips the camera over the horizon without spinning it.
    EXPECT_TRUE(near(Quat::lookRotation(Vec3::up()) * Vec3::right(), Vec3::right(), 1e-5f));
    EXPECT_TRUE(near(Quat::lookRotation(Vec3::down()) * Vec3::right(), Vec3::right(), 1e-5f));
    // A forward that is zero, or too short to give a direction, yields exactly the identity.
    EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
    EXPECT_EQ(Quat::lookRotation({1e-7f, 0, 0}), Quat::identity());
}

TEST(QuatLookRotation, UpStaysPerpendicularAndOnTheUpSide) {
    test::Lcg rng(3);
    for (int i = 0; i < 500; ++i) {
        const Vec3 f{rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)};
        // Very short vectors are skipped so that the checks deal with well-defined directions.
        if (f.length() < 0.05f) {
            continue;
        }
        const Quat q = Quat::lookRotation(f);
        const Vec3 up = q * Vec3::up();
        ASSERT_TRUE(near(q * Vec3::forward(), f.normalized(), 1e-5f));
        ASSERT_NEAR(dot(up, f.normalized()), 0, 1e-5f);
        // The small negative allowance covers rounding when forward is almost vertical and up is
        // almost level.
        ASSERT_GE(up.y, -1e-6f);
        ASSERT_NEAR((q * Vec3::right()).y, 0, 1e-5f);  // no roll
    }
}

TEST(QuatFromTo, TakesFromOntoTo) {
    struct Case {
        // Covers general pairs, equal directions, exact opposites, where any perpendicular axis
        // would do, and a pair that misses being opposite by 1e-4. Lengths other than 1 are
        // allowed.
        Vec3 from, to;
    } cases[] = {
        {Vec3::forward(), Vec3::right()}, {{1, 2, 3}, {-3, 0.5f, 2}},  {Vec3::up(), Vec3::up()},
        {Vec3::forward(), Vec3::back()},  {Vec3::up(), Vec3::down()},  {{2, 0, 0}, {-5, 0, 0}},
        {{1, 1, 1}, {-1, -1, -1}},        {{0, 0, 1}, {1e-4f, 0, -1}},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::fromToRotation(c.from, c.to);
        ASSERT_TRUE(isFinite(q));
        EXPECT_NEAR(q.length(), 1, 1e-5f);
        // The tolerance leaves room for treating the nearly opposite pair as an exact half turn,
        // which would land 1e-4 away.
        EXPECT_TRUE(near(q * c.from.normalized(), c.to.normalized(), 2e-4f)) << c.from << c.to;
    }
    // A half turn of a level direction turns about up, so up stays up.
    EXPECT_TRUE(
        near(Quat::fromToRotation(Vec3::forward(), Vec3::back()) * Vec3::up(), Vec3::up(), 1e-6f));
    // A zero vector has no direction to turn from, so the result is the identity.
    EXPECT_EQ(Quat::fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity());
}

TEST(QuatNlerp, TakesTheShorterArcAndHitsEndpoints) {
    const Quat a = Quat::identity();
    const Quat b = Quat::euler(0, 90, 0);
    const Quat bFlipped{-b.x, -b.y, -b.z, -b.w};  // same rotation, other hemisphere
    struct Case {
        const char* name;
        Quat to;
        float t;
        Quat expected;
    } cases[] = {
        {"start", b, 0, a},
        {"end", b, 1, b},
        {"middle", b, 0.5f, Quat::euler(0, 45, 0)},
        {"flipped middle", bFlipped, 0.5f, Quat::euler(0, 45, 0)},
        {"flipped end", bFlipped, 1, b},
        {"t above 1 clamps", b, 3, b},
        {"t below 0 clamps", bFlipped, -2, a},
    };
    for (const Case& c : cases) {
        const Quat q = nlerp(a, c.to, c.t);
        // A flipped goal may end on either sign of the quaternion, so the rows compare rotations
        // and check the length separately.
        EXPECT_TRUE(sameRotation(q, c.expected, 1e-5f)) << c.name;
        EXPECT_NEAR(q.length(), 1, 1e-6f) << c.name;
    }
    // Flipped input must not send the midpoint the long way (it would face backwards).
    EXPECT_GT((nlerp(a, bFlipped, 0.5f) * Vec3::forward()).z, 0.7f);
}

TEST(QuatNlerp, NormalisesAnUnnormalisedGoal) {
    // The turn-toward-target step mixes components of two rotations into a goal that is not
    // unit length; the interpolated result must still be a rotation.
    const Quat c = Quat::euler(0, 10, 0);
    const Quat l = Quat::lookRotation({1, -0.5f, 1});
    // x and z come from the current rotation, y and w from the look rotation, so nothing keeps the
    // four at unit length.
    const Quat goal{c.x, l.y, c.z, l.w};
    for (float t : {0.0f, 0.033f, 0.5f, 1.0f}) {
        const Quat q = nlerp(c, goal, t);
        ASSERT_NEAR(q.length(), 1, 1e-6f);
    }
    // At t = 1 the result is the goal's direction scaled to unit length, not the raw goal.
    EXPECT_TRUE(sameRotation(nlerp(c, goal, 1), goal.normalized(), 1e-6f));
}

TEST(QuatSlerp, MovesAtConstantAngularSpeed) {
    const Quat a = Quat::euler(10, 20, 30);
    const Quat b = Quat::euler(-40, 150, 5);
    const float total = angle(a, b);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        const Quat q = slerp(a, b, t);
        // The angle covered is proportional to t: a quarter of the time covers a quarter of total.
        // The next check measures what is left, so the path cannot bulge away from the arc between
        // a and b.
        EXPECT_NEAR(angle(a, q), t * total, 1e-2f) << t;
        EXPECT_NEAR(angle(q, b), (1 - t) * total, 1e-2f) << t;
    }
    const Quat bFlipped{-b.x, -b.y, -b.z, -b.w};
    // Negating the goal must not change the path, so both midpoints are the same rotation.
    EXPECT_TRUE(sameRotation(slerp(a, bFlipped, 0.5f), slerp(a, b, 0.5f), 1e-5f));
    // Nearly equal inputs take the lerp path without dividing by a vanishing sine.
    const Quat c = Quat::euler(0, 1e-3f, 0);
    EXPECT_TRUE(isFinite(slerp(Quat::identity(), c, 0.5f)));
}

TEST(QuatAngle, MeasuresTheRotationBetween) {
    const Quat q = Quat::euler(20, 30, 40);
    struct Case {
        Quat a, b;
        // The angle is in degrees and never exceeds 180 in these rows: a yaw of 270 is reached by
        // 90 the other way. The 0.01 degree row needs care with precision, since the cosine of its
        // half angle differs from 1 by only about 4e-9 and rounds to 1 in float.
        float expected;
    } cases[] = {
        {Quat::identity(), Quat::euler(0, 90, 0), 90},
        {Quat::identity(), Quat::euler(0, 180, 0), 180},
        {Quat::identity(), Quat::euler(0, 270, 0), 90},
        {q, Quat{-q.x, -q.y, -q.z, -q.w}, 0},
        {q, q * Quat::angleAxis(0.01f, {1, 2, 3}), 0.01f},
        {q, Quat::angleAxis(25, {0, 1, 1}) * q, 25},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angle(c.a, c.b), c.expected, 1e-3f);
    }
}

TEST(QuatRotateTowards, StepsByAtMostMaxDegrees) {
    const Quat from = Quat::identity();
    const Quat to = Quat::euler(0, 90, 0);
    EXPECT_TRUE(sameRotation(rotateTowards(from, to, 30), Quat::euler(0, 30, 0), 1e-5f));
    // When the step is larger than the 90 degrees left, the goal itself is returned, so exact
    // equality holds.
    EXPECT_EQ(rotateTowards(from, to, 100), to);
    EXPECT_TRUE(sameRotation(rotateTowards(from, to, 90), to, 1e-6f));
    EXPECT_EQ(rotateTowards(from, to, 0), from);
    // With no angle left to cover, the step must not divide by that zero angle.
    EXPECT_EQ(rotateTowards(to, to, 5), to);
    // Repeated steps arrive exactly.
    Quat q = from;
    // Nine steps of 10 cover the 90 degrees; the tenth takes up any rounding remainder so that q
    // equals the goal exactly.
    for (int i = 0; i < 10; ++i) {
        q = rotateTowards(q, to, 10);
    }
    EXPECT_EQ(q, to);
}

TEST(QuatInverse, UndoesTheRotationEvenWhenNotUnit) {
    test::Lcg rng(11);
    for (int i = 0; i < 100; ++i) {
        const Quat q = rng.rotation();
        ASSERT_TRUE(sameRotation(q * q.inverse(), Quat::identity(), 1e-5f));
        // Tripling the components makes the squared length 9. The conjugate alone would give 9
        // times the identity, so the inverse must divide by the squared length.
        const Quat big{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
        ASSERT_TRUE(sameRotation(big * big.inverse(), Quat::identity(), 1e-5f));
    }
    EXPECT_EQ(Quat(0, 0, 0, 0).inverse(), Quat::identity());
}

TEST(QuatAngleAxis, RoundTripsThroughToAngleAxis) {
    float deg = 0;
    Vec3 axis;
    // The axis is passed with length 2 and comes back with length 1.
    Quat::angleAxis(120, {0, 0, 2}).toAngleAxis(deg, axis);
    EXPECT_NEAR(deg, 120, 1e-4f);
    EXPECT_TRUE(near(axis, Vec3::forward(), 1e-6f));
    // The angle read back is not negative: -60 about up is reported as 60 about down.
    Quat::angleAxis(-60, Vec3::up()).toAngleAxis(deg, axis);
    EXPECT_NEAR(deg, 60, 1e-4f);
    EXPECT_TRUE(near(axis, Vec3::down(), 1e-6f));
    // A zero turn has no axis of its own, so only finiteness is required of it.
    Quat::identity().toAngleAxis(deg, axis);
    EXPECT_EQ(deg, 0);
    EXPECT_TRUE(isFinite(axis));
}

TEST(QuatDegenerate, ZeroAndNonFiniteInputs) {
    EXPECT_EQ(Quat::angleAxis(45, Vec3::zero()), Quat::identity());
    EXPECT_EQ(Quat(0, 0, 0, 0).normalized(), Quat::identity());
    EXPECT_EQ(Quat(0, 0, 0, 0).eulerAngles(), Vec3::zero());
    // Blending two zero quaternions gives zero length, so normalising must not turn into 0 / 0.
    EXPECT_TRUE(isFinite(nlerp(Quat(0, 0, 0, 0), Quat(0, 0, 0, 0), 0.5f)));
    EXPECT_FALSE(isFinite(Quat(NAN, 0, 0, 1)));
    EXPECT_FALSE(isFinite(Quat(0, 0, INFINITY, 1)));
}

TEST(QuatApproxEqual, TreatsNegatedQuaternionAsEqual) {
    const Quat q = Quat::euler(10, 20, 30);
    // A tolerance of 0 still accepts identical values, so the comparison includes its bound.
    EXPECT_TRUE(approxEqual(q, q, 0));
    EXPECT_TRUE(approxEqual(q, Quat{-q.x, -q.y, -q.z, -q.w}, 1e-6f));
    // One degree of yaw shifts the quaternion by about 0.0087 in all, since quaternions work with
    // half angles; that is enough to exceed 1e-3.
    EXPECT_FALSE(approxEqual(q, Quat::euler(10, 21, 30), 1e-3f));
    EXPECT_TRUE(approxEqual(Quat::identity(), Quat{1e-4f, 0, 0, 1}, 1e-3f));
}

TEST(QuatConstexpr, OperatorsAreUsableAtCompileTime) {
    // The components are sin 45 and cos 45, a yaw of 90 degrees. Squaring it gives a yaw of 180: y
    // = 2 * 0.7071 * 0.7071 = 1 and w = 0.
    constexpr Quat half{0, 0.70710678f, 0, 0.70710678f};
    constexpr Quat full = half * half;
    // A wrong product or a multiplication that is no longer constexpr breaks the build here
    // instead of failing at run time.
    static_assert(full.y > 0.99f && full.w < 1e-5f);
    EXPECT_TRUE(near(half * Vec3::forward(), {1, 0, 0}, 1e-6f));
}

}  // namespace
}  // namespace ew

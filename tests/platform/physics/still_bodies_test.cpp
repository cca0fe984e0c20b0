// Bodies and colliders that stood still for a long while, then moved by code: the world finds
// them at their new place at once, for rays and for triggers.
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"

namespace ew::test {
namespace {

constexpr int kLongStill = 200;  // physics steps: far past any settling of the world

// A ray straight down at x, from high above; the name of the collider's object it hits, or "".
std::string below(PhysicsWorld& world, float x, float z = 0) {
    RaycastHit hit;
    if (!world.raycast(Ray{{x, 50, z}, {0, -1, 0}}, hit, 100) || hit.collider == nullptr)
        return "";
    return hit.collider->object().name();
}

struct MoveCase {
    const char* name;
    bool kinematicBody;  // the moved collider carries a kinematic body; else it has none
    bool moveParent;     // move the object's parent instead of the object
};

class StillThenMoved : public ::testing::TestWithParam<MoveCase>, public PhysicsScene {};

TEST_P(StillThenMoved, RaysAndTriggersFindItAtItsNewPlace) {
    const MoveCase& c = GetParam();
    Object& holder = make("holder", {0, 0, 0});
    Object& crate = make("crate", {0, 1, 0}, &holder);
    crate.addComponent<BoxCollider>(Vec3{1, 1, 1});
    if (c.kinematicBody)
        body(crate, 1, true);
    // A trigger waits where the crate will go.
    Object& zone = box("zone", {10, 1, 0}, {2, 2, 2}, true);
    log(zone, "zone");
    step(kLongStill);
    ASSERT_EQ(below(world, 0), "crate");
    ASSERT_EQ(count("zone:enter:crate"), 0);

    Object& moved = c.moveParent ? holder : crate;
    moved.transform().setPosition(moved.transform().position() + Vec3{10, 0, 0});
    step();
    EXPECT_EQ(below(world, 0), "");
    EXPECT_EQ(below(world, 10), "crate");
    EXPECT_EQ(count("zone:enter:crate"), 1);

    // And again after another long rest, back where it was.
    step(kLongStill);
    moved.transform().setPosition(moved.transform().position() - Vec3{10, 0, 0});
    step();
    EXPECT_EQ(below(world, 0), "crate");
    EXPECT_EQ(below(world, 10), "");
    EXPECT_EQ(count("zone:exit:crate"), 1);
}

const MoveCase kMoveCases[] = {
    {"KinematicBody", true, false},
    {"KinematicBodyUnderAMovedParent", true, true},
    {"ColliderWithoutBody", false, false},
    {"ColliderWithoutBodyUnderAMovedParent", false, true},
};

INSTANTIATE_TEST_SUITE_P(Moves, StillThenMoved, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, PartMovedInsideAStillKinematicBodyIsFoundThere) {
    Object& cart = make("cart", {0, 0, 0});
    body(cart, 1, true);
    Object& front = make("front", {0, 1, 0}, &cart);
    front.addComponent<BoxCollider>(Vec3{1, 1, 1});
    Object& back = make("back", {0, 1, -5}, &cart);
    back.addComponent<BoxCollider>(Vec3{1, 1, 1});
    step(kLongStill);
    ASSERT_EQ(below(world, 0, 0), "front");

    // Only the part moves; the body itself stands where it stood.
    front.transform().setLocalPosition({8, 1, 0});
    step();
    EXPECT_EQ(below(world, 0, 0), "");
    EXPECT_EQ(below(world, 8, 0), "front");
    EXPECT_EQ(below(world, 0, -5), "back");
}

TEST_F(PhysicsTest, ColliderGivenANewParentAfterALongRestIsFoundUnderIt) {
    Object& crate = make("crate", {0, 1, 0});
    crate.addComponent<BoxCollider>(Vec3{1, 1, 1});
    body(crate, 1, true);
    Object& shelf = make("shelf", {12, 0, 0});
    step(kLongStill);
    ASSERT_EQ(below(world, 0), "crate");
    // Its local pose stays: under the shelf it stands 12 m further on.
    crate.setParent(&shelf, false);
    step();
    EXPECT_EQ(below(world, 0), "");
    EXPECT_EQ(below(world, 12), "crate");
}

TEST_F(PhysicsTest, KinematicBodyMovedAfterALongRestHasItsMovesVelocityThenNone) {
    Object& lift = box("lift", {0, 1, 0});
    auto& rb = body(lift, 1, true);
    step(kLongStill);
    ASSERT_EQ(rb.velocity(), Vec3{});
    lift.transform().setPosition({0, 1.5f, 0});
    step();
    EXPECT_NEAR(rb.velocity().y, 0.5f / Time::kFixedDeltaTime, 1e-2f);
    step();
    EXPECT_EQ(rb.velocity(), Vec3{}) << "standing still again";
    step(kLongStill);
    lift.transform().setPosition({0, 1, 0});
    step();
    EXPECT_NEAR(rb.velocity().y, -0.5f / Time::kFixedDeltaTime, 1e-2f);
}

// A kinematic box pushed on by code a little further each step (0.01 m more each time): its
// velocity is new every step, and each reader must see the velocity of the last step, not of
// one before. The ball stands where the box first reaches it in a step of 0.3 m from 0.2 m
// away: their bounds meet only in that step.
TEST(KinematicVelocity, ASpeedingBodysVelocityIsItsLastStepsForEveryReader) {
    constexpr float kDt = Time::kFixedDeltaTime;
    enum class Reader { Getter, TurnedSimulated, HitBall };
    for (const Reader reader : {Reader::Getter, Reader::TurnedSimulated, Reader::HitBall}) {
        SCOPED_TRACE(static_cast<int>(reader));
        PhysicsScene s;
        s.world.setGravity({0, 0, 0});
        Object& mover = s.box("mover", {-3, 0, 0});
        RigidBody& rb = s.body(mover, 1, true);
        Object& ball = s.sphere("ball", {2.55f, 0, 0});
        s.body(ball, 1);
        ContactLog& ballLog = s.log(ball, "ball");
        s.step(5);
        std::vector<float> xs{mover.transform().position().x};
        for (int k = 1; k <= 30; ++k) {
            mover.transform().setPosition(mover.transform().position() + Vec3{0.01f * k, 0, 0});
            xs.push_back(mover.transform().position().x);
            s.step();
            const float last = (xs[k] - xs[k - 1]) / kDt;
            if (reader == Reader::Getter) {
                EXPECT_NEAR(rb.velocity().x, last, 1e-3f) << k;
            }
            if (reader == Reader::TurnedSimulated && k == 10) {
                rb.setKinematic(false);
                s.step();
                EXPECT_NEAR(mover.transform().position().x - xs[k], last * kDt, 1e-4f);
                break;
            }
            if (reader == Reader::HitBall && !ballLog.collisions.empty()) {
                EXPECT_EQ(k, 30);
                // Velocities as they were when the step began.
                const float before = (xs[k - 1] - xs[k - 2]) / kDt;
                EXPECT_NEAR(ballLog.collisions[0].relativeVelocity.x, -before, 1e-3f);
                break;
            }
        }
        if (reader == Reader::HitBall) {
            EXPECT_FALSE(ballLog.collisions.empty());
        }
    }
}

TEST_F(PhysicsTest, KinematicPlatformStartingOffAfterARestCarriesItsCrate) {
    // The solver takes the platform's velocity from each step it moves in: friction pulls the
    // crate along.
    Object& platform = box("platform", {0, -0.5f, 0}, {20, 1, 20});
    body(platform, 1, true);
    Object& crate = box("crate", {0, 0.5f, 0});
    RigidBody& rb = body(crate);
    step(60);
    ASSERT_LT(std::fabs(rb.velocity().x), 1e-3f);
    for (int i = 0; i < 5; ++i) {
        platform.transform().setPosition(platform.transform().position() + Vec3{0.04f, 0, 0});
        step();
    }
    EXPECT_GT(rb.velocity().x, 0.2f);
}

TEST_F(PhysicsTest, SimulatedBoxLeftOnAStoppedKinematicPlatformComesToRest) {
    ground();
    Object& platform = box("platform", {0, 0.5f, 0}, {6, 1, 6});
    body(platform, 1, true);
    Object& crate = box("crate", {0, 1.5f, 0}, {1, 1, 1});
    auto& rb = body(crate, 1);
    step(50);
    // The platform carries the crate along for a while, then stops dead.
    for (int i = 0; i < 25; ++i) {
        platform.transform().setPosition(platform.transform().position() + Vec3{0.04f, 0, 0});
        step();
    }
    step(kLongStill);
    EXPECT_LT(rb.velocity().length(), 0.05f);
    const Vec3 rested = crate.transform().position();
    step(50);
    EXPECT_LT(distance(crate.transform().position(), rested), 1e-3f);
}

}  // namespace
}  // namespace ew::test

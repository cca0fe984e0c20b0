/*
 * Checks how rigid bodies answer forces, gravity, drag, teleports and sleep, and how the world's
 * bodies and colliders change as components come and go. A test usually makes an object with a
 * collider, gives it a body, advances the world in fixed steps, and compares the result with a
 * value worked out from the step length. Contact tests call log() on an object before stepping,
 * then count lines such as "target:enter:arrow" in the journal. Gravity is zeroed where falling
 * would blur the number being checked.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace ew::test {
namespace {

// Seconds per physics step, 0.02, so 50 steps make one second. Expected speeds are built from it,
// so they follow the engine's step length, but the step counts passed to step() do not.
constexpr float kStep = Time::kFixedDeltaTime;

struct ForceCase {
    const char* what;
    float mass;
    ForceMode mode;
    Vec3 amount;
    Vec3 expectedVelocity;  // right after the call for instant modes, after one step otherwise
    // True for modes whose result shows in velocity() before any step; false makes the test step
    // once before reading.
    bool instant;
};

// Runs each row in a scene of its own, so no velocity carries over. The step before addForce lets
// the body join the world first; the case of a body that has not joined yet is tested separately
// below. For Force, 100 on a mass of 2 over 0.02 s gives 1 m/s; for Acceleration, 10 over 0.02 s
// gives 0.2 m/s whatever the mass.
TEST(PhysicsBodies, ForceModesChangeVelocityAsDocumented) {
    const ForceCase cases[] = {
        {"impulse J on m gives J/m", 2, ForceMode::Impulse, {0, 0, 10}, {0, 0, 5}, true},
        {"impulse on a heavy body", 60, ForceMode::Impulse, {25, 0, 0}, {25.0f / 60, 0, 0}, true},
        {"velocity change ignores mass", 50, ForceMode::VelocityChange, {0, 3, 0}, {0, 3, 0}, true},
        {"force acts over one step",
         2,
         ForceMode::Force,
         {0, 0, 100},
         {0, 0, 100 / 2 * kStep},
         false},
        {"acceleration ignores mass",
         50,
         ForceMode::Acceleration,
         {10, 0, 0},
         {10 * kStep, 0, 0},
         false},
    };
    for (const auto& c : cases) {
        PhysicsScene t;
        t.world.setGravity({0, 0, 0});
        Object& o = t.sphere("o", {0, 0, 0});
        RigidBody& rb = t.body(o, c.mass);
        t.step();
        rb.addForce(c.amount, c.mode);
        if (!c.instant)
            t.step();
        const Vec3 v = rb.velocity();
        EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-4f) << c.what;
        EXPECT_NEAR(v.y, c.expectedVelocity.y, 1e-4f) << c.what;
        EXPECT_NEAR(v.z, c.expectedVelocity.z, 1e-4f) << c.what;
        // A continuous force is spent after its step.
        t.step();
        EXPECT_NEAR(rb.velocity().z, c.expectedVelocity.z, 1e-4f) << c.what;
    }
}

TEST_F(PhysicsTest, ImpulseGivenBeforeTheBodyJoinsIsKept) {
    // An arrow gets its impulse in the frame it is created, before any step.
    world.setGravity({0, 0, 0});
    Object& arrow = sphere("arrow", {0, 0, 0}, 0.1f, true);
    RigidBody& rb = body(arrow, 0.5f);
    rb.addForce({0, 0, 25}, ForceMode::Impulse);
    // Read before any step: 25 / 0.5 = 50 m/s must show at once. The ten steps then carry the
    // arrow 50 * 0.2 = 10 m, which proves that joining the world did not reset the speed.
    EXPECT_NEAR(rb.velocity().z, 50.0f, 1e-4f);
    step(10);
    EXPECT_NEAR(arrow.transform().position().z, 50.0f * 10 * kStep, 1e-3f);
}

TEST_F(PhysicsTest, BodyFallsAboutFourPointNineMetresInItsFirstSecond) {
    Object& o = sphere("o", {0, 100, 0});
    body(o);
    step(50);
    // Semi-implicit steps of 0.02 s land a little below g t^2 / 2 = 4.905 m.
    EXPECT_NEAR(100 - o.transform().position().y, 4.905f, 0.15f);
    EXPECT_NEAR(o.getComponent<RigidBody>()->velocity().y, -9.81f, 0.01f);
}

TEST_F(PhysicsTest, GravityOffAndWorldGravityChanges) {
    Object& floating = sphere("floating", {0, 10, 0});
    body(floating).setUseGravity(false);
    Object& falling = sphere("falling", {5, 10, 0});
    body(falling);
    // Set after both bodies exist, so the new gravity must reach bodies already made: 20 * 0.2 s =
    // 4 m/s downwards for the falling one.
    world.setGravity({0, -20, 0});
    step(10);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 10.0f);
    EXPECT_NEAR(falling.getComponent<RigidBody>()->velocity().y, -20.0f * 10 * kStep, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodySwitchedToSimulatedStartsToFall) {
    Object& part = box("part", {0, 5, 0});
    RigidBody& rb = body(part, 1, true);
    step(10);
    EXPECT_FLOAT_EQ(part.transform().position().y, 5.0f);
    rb.addForce({0, 0, 100});  // ignored while kinematic
    rb.setKinematic(false);
    rb.addForce({0, 0, 2}, ForceMode::Force);  // the blow-apart push
    step(10);
    // Ten steps of free fall drop the part about 0.22 m, to 4.78, and bring it to about -1.96 m/s,
    // so both limits leave some room.
    EXPECT_LT(part.transform().position().y, 4.9f);
    EXPECT_GT(part.transform().position().z, 0.0f);
    EXPECT_LT(rb.velocity().y, -1.5f);
}

TEST_F(PhysicsTest, RigidBodyAddedAtRunTimeTakesPartFromTheNextStep) {
    ground();
    Object& archer = box("archer", {0, 3, 0});
    log(archer, "archer");
    step(5);
    EXPECT_FLOAT_EQ(archer.transform().position().y, 3.0f);
    // Death: a body is added and released.
    RigidBody& rb = archer.addComponent<RigidBody>(60);
    EXPECT_FLOAT_EQ(archer.transform().position().y, 3.0f);
    step();
    EXPECT_LT(archer.transform().position().y, 3.0f);
    EXPECT_LT(rb.velocity().y, 0.0f);
    // Falling 2.5 m takes about 0.7 s, or 36 steps; the rest of the 100 lets the box settle. The
    // single collide line shows that lasting contact is not reported as a new collision.
    step(100);
    EXPECT_NEAR(archer.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(count("archer:collide:ground"), 1);
}

TEST_F(PhysicsTest, RemovedRigidBodyLeavesItsColliderInPlace) {
    // An arrow that sticks: zero velocity, kinematic, then the body goes.
    world.setGravity({0, 0, 0});
    Object& target = box("target", {0, 0, 5});
    body(target, 1, true);
    Object& arrow = sphere("arrow", {0, 0, 0}, 0.1f, true);
    RigidBody& rb = body(arrow);
    rb.setVelocity({0, 0, 10});
    log(target, "target");
    // At 0.2 m a step the arrow needs at most about 25 steps to reach the target. The bound of 100
    // turns a missed overlap into a failed assertion instead of an endless loop.
    for (int i = 0; i < 100 && count("target:enter:arrow") == 0; ++i)
        step();
    ASSERT_EQ(count("target:enter:arrow"), 1);
    rb.setVelocity({});
    rb.setKinematic(true);
    engine.destroy(rb);
    const Vec3 stuck = arrow.transform().position();
    step(5);
    EXPECT_EQ(arrow.getComponent<RigidBody>(), nullptr);
    EXPECT_EQ(world.bodyCount(), 1u);  // the target's
    EXPECT_FLOAT_EQ(arrow.transform().position().z, stuck.z);
    // Still a trigger in the world: it keeps overlapping the target without a new enter.
    EXPECT_EQ(count("target:enter:arrow"), 1);
    EXPECT_EQ(count("target:exit:arrow"), 0);
    // Apart from the one enter, every journal line must be a stay, so any other event would break
    // the equality.
    EXPECT_EQ(count("target:stay:arrow"), static_cast<int>(journal.size()) - 1);
}

TEST_F(PhysicsTest, CodeMovedSimulatedBodyIsPlacedThere) {
    Object& o = sphere("o", {0, 10, 0});
    RigidBody& rb = body(o);
    step(10);
    o.transform().setPosition({3, 20, 0});
    step();
    EXPECT_NEAR(o.transform().position().x, 3.0f, 1e-4f);
    EXPECT_GT(o.transform().position().y, 19.5f);
    // Eleven steps of falling give about -2.16 m/s. Had the move reset the speed, the single step
    // after it would give only about -0.2.
    EXPECT_LT(rb.velocity().y, -1.0f);  // the teleport keeps the fall's speed
}

TEST_F(PhysicsTest, MovePositionSweepsAKinematicBodyAndGivesItAVelocity) {
    world.setGravity({0, 0, 0});
    Object& mover = box("mover", {0, 0, 0});
    RigidBody& rb = body(mover, 1, true);
    step();
    rb.movePosition({0.1f, 0, 0});
    EXPECT_FLOAT_EQ(mover.transform().position().x, 0.0f);  // after the step
    step();
    EXPECT_NEAR(mover.transform().position().x, 0.1f, 1e-5f);
    // The body's speed comes from the distance it was asked to cover in the step: 0.1 m / 0.02 s =
    // 5 m/s.
    EXPECT_NEAR(rb.velocity().x, 0.1f / kStep, 1e-2f);
}

TEST_F(PhysicsTest, KinematicBodyPushesASimulatedOne) {
    world.setGravity({0, 0, 0});
    Object& pusher = box("pusher", {-2, 0, 0});
    body(pusher, 1, true);
    pusher.addComponent<Mover>(Vec3{2, 0, 0});
    Object& crate = box("crate", {0, 0, 0});
    body(crate);
    step(50);
    // With gravity off and no force on the crate, only contact with the pusher can move it along
    // x.
    EXPECT_GT(crate.transform().position().x, 0.5f);
}

TEST_F(PhysicsTest, DragSlowsAndFrozenRotationHolds) {
    world.setGravity({0, 0, 0});
    Object& a = sphere("a", {0, 0, 0});
    RigidBody& rb = body(a);
    rb.setDrag(5);
    rb.setVelocity({10, 0, 0});
    step();
    EXPECT_NEAR(rb.velocity().x, 10 * (1 - 5 * kStep), 1e-3f);

    Object& b = box("b", {5, 0, 0});
    RigidBody& frozen = body(b);
    frozen.setConstraints(freeze::kRotation);
    frozen.addTorque({0, 10, 0}, ForceMode::Impulse);
    frozen.addForce({1, 0, 0}, ForceMode::Impulse);
    step(5);
    EXPECT_NEAR(frozen.angularVelocity().y, 0.0f, 1e-6f);
    EXPECT_TRUE(approxEqual(b.transform().rotation(), Quat::identity(), 1e-5f));
    // Freezing rotation must leave translation free, so the push along x still moves the box.
    EXPECT_GT(b.transform().position().x, 5.0f);
}

TEST_F(PhysicsTest, EachBodyInOneWorldSlowsByItsOwnDrag) {
    world.setGravity({0, 0, 0});
    struct Case {
        float drag, angularDrag;
    };
    // The first and last rows are equal with different ones between them, so a drag value leaking
    // from one body to another would show. Expected x speeds are 9, 10, 9.8 and 9.
    const Case cases[] = {{5, 0.05f}, {0, 2}, {1, 0}, {5, 0.05f}};
    std::vector<RigidBody*> bodies;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Object& o = sphere("s" + std::to_string(i), {3.0f * static_cast<float>(i), 0, 0});
        RigidBody& rb = body(o);
        rb.setDrag(cases[i].drag);
        rb.setAngularDrag(cases[i].angularDrag);
        rb.setVelocity({10, 0, 0});
        rb.setAngularVelocity({0, 10, 0});
        bodies.push_back(&rb);
    }
    step();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bodies[i]->velocity().x, 10 * (1 - cases[i].drag * kStep), 1e-3f);
        EXPECT_NEAR(bodies[i]->angularVelocity().y, 10 * (1 - cases[i].angularDrag * kStep), 1e-3f);
    }
}

TEST_F(PhysicsTest, BodySpunOffItsAxesWobblesEvenAfterRestingUnspun) {
    // Spun about no axis of its own, a free box keeps its angular momentum, not its angular
    // velocity: the spin axis wanders. It first floats unspun for a while.
    world.setGravity({0, 0, 0});
    // Three different edge lengths give unequal moments of inertia, about y and z in the ratio 17
    // to 5, so a spin shared between those axes cannot stay steady. A cube would not wobble.
    Object& o = box("o", {0, 0, 0}, {1, 2, 4});
    RigidBody& rb = body(o);
    step(10);
    const Vec3 spin{0, 3, 3};
    rb.setAngularVelocity(spin);
    float wander = 0;
    for (int i = 0; i < 50; ++i) {
        step();
        // Keeps the largest deviation seen, because the spin may swing back near its starting
        // value by the last step.
        wander = std::max(wander, (rb.angularVelocity() - spin).length());
    }
    EXPECT_GT(wander, 1.0f);
}

TEST_F(PhysicsTest, RestingBodySleepsAndWakesWhenPushed) {
    ground();
    Object& o = box("o", {0, 0.5f, 0});
    RigidBody& rb = body(o);
    step(200);
    EXPECT_TRUE(rb.isSleeping());
    rb.addForce({0, 5, 0}, ForceMode::VelocityChange);
    // Checked before the next step, so the push itself must wake the body.
    EXPECT_FALSE(rb.isSleeping());
    step(5);
    EXPECT_GT(o.transform().position().y, 0.6f);
}

TEST_F(PhysicsTest, ChildCollidersBecomeOneCompoundBody) {
    ground();
    Object& cart = make("cart", {0, 3, 0});
    Object& left = make("left", {-1, 3, 0}, &cart);
    left.addComponent<BoxCollider>(Vec3{1, 1, 1});
    Object& right = make("right", {1, 3, 0}, &cart);
    right.addComponent<BoxCollider>(Vec3{1, 1, 1});
    body(cart, 10);
    step(120);
    // Both halves rest on the ground with the gap between them kept.
    EXPECT_NEAR(left.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(right.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(right.transform().position().x - left.transform().position().x, 2.0f, 1e-3f);
    // The ground and the two boxes. The ground has no rigid body, so the cart's is the only one
    // counted below.
    EXPECT_EQ(world.colliderCount(), 3u);
    EXPECT_EQ(world.bodyCount(), 1u);
}

TEST_F(PhysicsTest, DeactivatedBodyLeavesTheWorldAndStartsFreshWhenBack) {
    Object& o = sphere("o", {0, 10, 0});
    RigidBody& rb = body(o);
    step(10);
    o.setActive(false);
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_EQ(world.colliderCount(), 0u);
    const float y = o.transform().position().y;
    step(10);
    EXPECT_FLOAT_EQ(o.transform().position().y, y);
    o.setActive(true);
    // The body was falling at about 1.96 m/s when deactivated; that speed must not survive the
    // return.
    EXPECT_FLOAT_EQ(rb.velocity().y, 0.0f);
    step();
    EXPECT_LT(o.transform().position().y, y);
}

}  // namespace
}  // namespace ew::test

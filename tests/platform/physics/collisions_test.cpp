#include "PhysicsFixture.h"

namespace ew::test {
namespace {

using Journal = std::vector<std::string>;

TEST_F(PhysicsTest, FallingBodyBeginsOneCollisionWithAPointOnTheSurface) {
    ground();
    Object& ball = sphere("ball", {0, 3, 0}, 0.5f);
    body(ball, 2);
    auto& ballLog = log(ball, "ball");
    auto& groundLog = log(*engine.findObject("ground"), "ground");
    step(100);  // falls, lands and comes to rest
    // The ground joined the world first, so its side hears first.
    EXPECT_EQ(journal, (Journal{"ground:collide:ball", "ball:collide:ground"}));

    ASSERT_EQ(ballLog.collisions.size(), 1u);
    const Collision& seenByBall = ballLog.collisions[0];
    EXPECT_EQ(seenByBall.other, engine.findObject("ground"));
    EXPECT_EQ(seenByBall.otherBody, nullptr);
    ASSERT_FALSE(seenByBall.contacts.empty());
    // On the ground's top face, under the ball; the normal pushes the ball up.
    EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.0f, 0.01f);
    EXPECT_NEAR(seenByBall.contacts[0].point.x, 0.0f, 0.01f);
    EXPECT_NEAR(seenByBall.contacts[0].normal.y, 1.0f, 1e-3f);
    // It was falling at about sqrt(2 g h) = 7 m/s when it hit.
    EXPECT_NEAR(seenByBall.relativeVelocity.y, -7.0f, 0.4f);

    ASSERT_EQ(groundLog.collisions.size(), 1u);
    const Collision& seenByGround = groundLog.collisions[0];
    EXPECT_EQ(seenByGround.other, &ball);
    EXPECT_EQ(seenByGround.otherBody, ball.getComponent<RigidBody>());
    ASSERT_FALSE(seenByGround.contacts.empty());
    // On the ball's lowest point, which has sunk a little into the ground in that step.
    EXPECT_NEAR(seenByGround.contacts[0].point.y, 0.0f, 0.2f);
    EXPECT_NEAR(seenByGround.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(seenByGround.relativeVelocity.y, 7.0f, 0.4f);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, BouncingOffAndLandingAgainBeginsAgain) {
    ground();
    Object& ball = sphere("ball", {0, 0.6f, 0});
    auto& rb = body(ball);
    log(ball, "ball");
    step(30);
    EXPECT_EQ(count("ball:collide:ground"), 1);
    rb.setVelocity({0, 5, 0});
    step(60);
    EXPECT_EQ(count("ball:collide:ground"), 2);
}

TEST_F(PhysicsTest, ContactOnAChildColliderNamesTheBodyObject) {
    ground();
    Object& cart = make("cart", {0, 2, 0});
    body(cart, 5);
    Object& wheel = make("wheel", {1, 1.5f, 0}, &cart);
    wheel.addComponent<SphereCollider>(0.5f);
    auto& cartLog = log(cart, "cart");
    auto& wheelLog = log(wheel, "wheel");
    auto& groundLog = log(*engine.findObject("ground"), "ground");
    step(60);
    ASSERT_FALSE(groundLog.collisions.empty());
    EXPECT_EQ(groundLog.collisions[0].other, &cart);
    EXPECT_EQ(groundLog.collisions[0].otherCollider, wheel.getComponent<Collider>());
    EXPECT_EQ(groundLog.collisions[0].otherBody, cart.getComponent<RigidBody>());
    // The child collider's object and the body's object both hear it, once each.
    EXPECT_EQ(count("wheel:collide:ground"), 1);
    EXPECT_EQ(count("cart:collide:ground"), 1);
    EXPECT_EQ(wheelLog.collisions.size(), 1u);
    EXPECT_EQ(cartLog.collisions.size(), 1u);
    // The child moved down with the body, resting on the ground.
    EXPECT_NEAR(wheel.transform().position().y, 0.5f, 0.05f);
}

struct PairCase {
    const char* what;
    bool aKinematic;  // otherwise simulated
    bool bHasBody;
    bool bKinematic;
    bool reports;
};

TEST(PhysicsCollisions, SolidPairsReportOnlyWithASimulatedSide) {
    const PairCase cases[] = {
        {"simulated on static", false, false, false, true},
        {"simulated on simulated", false, true, false, true},
        {"simulated on kinematic", false, true, true, true},
        {"kinematic through static", true, false, false, false},
        {"kinematic through kinematic", true, true, true, false},
    };
    for (const auto& c : cases) {
        PhysicsScene t;
        t.world.setGravity({0, 0, 0});
        Object& a = t.box("a", {0, 0, -2});
        RigidBody& ra = t.body(a, 1, c.aKinematic);
        Object& b = t.box("b", {0, 0, 0});
        if (c.bHasBody)
            t.body(b, 1, c.bKinematic);
        t.log(a, "a");
        t.log(b, "b");
        if (c.aKinematic) {
            a.addComponent<Mover>(Vec3{0, 0, 4});
        } else {
            ra.setVelocity({0, 0, 4});
        }
        t.step(40);
        EXPECT_EQ(t.count("a:collide:b"), c.reports ? 1 : 0) << c.what;
        EXPECT_EQ(t.count("b:collide:a"), c.reports ? 1 : 0) << c.what;
    }
}

TEST_F(PhysicsTest, DisablingOwnColliderInsideTheCallbackStopsFurtherReports) {
    // A fireball that switches its collider off on its first contact.
    struct Burst : Component {
        int calls = 0;
        void onCollisionEnter(const Collision&) override {
            ++calls;
            object().getComponent<Collider>()->setEnabled(false);
        }
    };
    ground();
    box("wall", {0.6f, 0.5f, 0});
    Object& fireball = sphere("fireball", {0, 0.45f, 0});
    body(fireball);
    auto& burst = fireball.addComponent<Burst>();
    step(10);
    EXPECT_EQ(burst.calls, 1);
    EXPECT_EQ(world.colliderCount(), 2u);
}

}  // namespace
}  // namespace ew::test

// Colliders and bodies changed while the game runs.
#include "PhysicsFixture.h"

namespace ew::test {
namespace {

// Runs the scene on from wherever it stands, so successive calls within a test watch one
// continuing simulation, not a fresh drop each time. At 0.02 s a step, the default of 120 steps
// gives 2.4 s to fall or be pushed out and settle.
float restingHeight(PhysicsScene& t, Object& o, int steps = 120) {
    t.step(steps);
    return o.transform().position().y;
}

TEST_F(PhysicsTest, ResizedOrRescaledColliderRestsOnItsNewSize) {
    ground();
    Object& crate = box("crate", {0, 0.5f, 0});
    body(crate);
    EXPECT_NEAR(restingHeight(*this, crate), 0.5f, 0.02f);
    // The box is now 2 high, so its centre has to end 1.0 above the ground. The crate starts at
    // 0.5, half sunk, and must be pushed up without being moved by hand.
    crate.getComponent<BoxCollider>()->setSize({2, 2, 2});
    EXPECT_NEAR(restingHeight(*this, crate), 1.0f, 0.02f);
    // Scale multiplies the collider size: 2 * 2 = 4 high, so the centre rests at 2.0.
    crate.transform().setLocalScale({1, 2, 1});
    EXPECT_NEAR(restingHeight(*this, crate), 2.0f, 0.02f);
    // The offset is in local units and is scaled too: 1 * 2 puts the box's centre 2 above the
    // object's origin. The box reaches 2 below its centre, so the origin itself comes to rest at
    // 0.
    crate.getComponent<BoxCollider>()->setCenter({0, 1, 0});
    EXPECT_NEAR(restingHeight(*this, crate), 0.0f, 0.02f);
}

TEST_F(PhysicsTest, ColliderReparentedUnderABodyMovesWithIt) {
    ground();
    Object& cart = box("cart", {0, 2, 0});
    body(cart, 10);
    Object& crate = box("crate", {3, 5, 0});  // static in the air
    // With no body the crate must not fall at all, hence the exact comparison; the cart is already
    // falling meanwhile.
    step(5);
    EXPECT_FLOAT_EQ(crate.transform().position().y, 5.0f);
    crate.setParent(&cart);
    // Placed level with the cart, so both parts meet the ground together and the compound does not
    // tip over.
    crate.transform().setLocalPosition({2, 0, 0});
    step(120);
    // Now a part of the cart: both rest on the ground side by side.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.03f);
    // The crate's collider has joined the cart's body instead of getting its own, and neither it
    // nor the ground counts as a body.
    EXPECT_EQ(world.bodyCount(), 1u);
}

TEST_F(PhysicsTest, BodyAddedOnAParentTakesItsChildrenAlong) {
    ground();
    // The cart has no collider of its own, so whatever holds it up later comes from its children.
    Object& cart = make("cart", {0, 3, 0});
    Object& left = box("left", {-1, 3, 0});
    // The boxes keep their world position when parented. Were {-1, 3, 0} read as local to the
    // cart, the height checked below would be 6, not 3.
    left.setParent(&cart);
    Object& right = box("right", {1, 3, 0});
    right.setParent(&cart);
    step(5);
    EXPECT_FLOAT_EQ(left.transform().position().y, 3.0f);
    // The body comes last, after both colliders are in the world as static ones; it has to take
    // them over from there.
    body(cart, 2);
    step(120);
    EXPECT_NEAR(left.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(right.transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, DestroyedChildColliderLeavesTheCompound) {
    Object& cart = make("cart", {0, 0, 0});
    body(cart, 1, true);
    Object& front = box("front", {0, 0, 2});
    front.setParent(&cart);
    Object& back = box("back", {0, 0, -2});
    back.setParent(&cart);
    step();
    ASSERT_TRUE(world.raycast(Ray{{0, 5, 2}, {0, -1, 0}}).has_value());
    // Destruction is carried out at the end of a frame, so a step has to pass before the ray is
    // cast again.
    engine.destroy(front);
    step();
    EXPECT_FALSE(world.raycast(Ray{{0, 5, 2}, {0, -1, 0}}).has_value());
    const auto hit = world.raycast(Ray{{0, 5, -2}, {0, -1, 0}});
    ASSERT_TRUE(hit.has_value());
    // A hit names two objects: the collider belongs to the child that was struck, while the hit's
    // object is the one that carries the body.
    EXPECT_EQ(hit->collider->object().name(), "back");
    EXPECT_EQ(hit->object, &cart);
}

TEST_F(PhysicsTest, DisabledChildColliderIsNotHitEvenBeforeTheNextStep) {
    Object& cart = make("cart", {0, 0, 0});
    body(cart, 1, true);
    Object& front = box("front", {0, 0, 2});
    front.setParent(&cart);
    step();
    // No step follows either change, so the query itself must see the new state and cannot rely on
    // the next step to bring it up to date.
    front.getComponent<Collider>()->setEnabled(false);
    EXPECT_FALSE(world.raycast(Ray{{0, 5, 2}, {0, -1, 0}}).has_value());
    front.getComponent<Collider>()->setEnabled(true);
    EXPECT_TRUE(world.raycast(Ray{{0, 5, 2}, {0, -1, 0}}).has_value());
}

TEST_F(PhysicsTest, TriggerOnlyKinematicBodySwitchedToSimulatedFalls) {
    // The only shape is a trigger, so the body has nothing solid; it must still fall once it is
    // simulated.
    Object& arrow = sphere("arrow", {0, 5, 0}, 0.1f, true);
    RigidBody& rb = body(arrow, 1, true);
    step(5);
    EXPECT_FLOAT_EQ(arrow.transform().position().y, 5.0f);
    rb.setKinematic(false);
    step(10);
    EXPECT_LT(arrow.transform().position().y, 4.9f);
}

TEST_F(PhysicsTest, StuckArrowFollowsTheMovingPartItIsParentedTo) {
    // Without gravity the arrow flies straight along Z. Its front at -2.9 closes on the dragon's
    // face at -1 by 18 units a second, so they touch after about 0.11 s, well within the 15 steps.
    world.setGravity({0, 0, 0});
    Object& dragon = box("dragon", {0, 0, 0}, {2, 2, 2});
    dragon.addComponent<Mover>(Vec3{0, 0, 2});
    Object& arrow = sphere("arrow", {0, 0, -3}, 0.1f, true);
    RigidBody& rb = body(arrow);
    rb.setVelocity({0, 0, 20});
    // The arrow sticks on its first touch of the dragon.
    struct Stick : Component {
        void onTriggerEnter(Collider& other) override {
            // The arrow moves on with its new parent and may touch other things, so only the first
            // touch may attach it.
            if (stuck)
                return;
            stuck = true;
            auto* rb = object().getComponent<RigidBody>();
            // The body lives on until the frame ends. Stopping it and making it kinematic first
            // keeps it from carrying the arrow off the dragon in the meantime.
            rb->setVelocity({});
            rb->setKinematic(true);
            object().setParent(&other.object(), true);
            engine().destroy(*rb);
        }
        bool stuck = false;
    };
    auto& stick = arrow.addComponent<Stick>();
    log(dragon, "dragon");
    step(15);
    ASSERT_TRUE(stick.stuck);
    const float offset = arrow.transform().position().z - dragon.transform().position().z;
    step(20);
    EXPECT_NEAR(arrow.transform().position().z - dragon.transform().position().z, offset, 1e-4f);
    // Carried along it keeps touching: one enter, no exit.
    EXPECT_EQ(count("dragon:enter:arrow"), 1);
    EXPECT_EQ(count("dragon:exit:arrow"), 0);
    // Queries find the arrow where it now is.
    std::vector<Collider*> found;
    world.overlapSphere(arrow.transform().position(), 0.05f, layers::kAll, found, true);
    EXPECT_NE(std::find(found.begin(), found.end(), arrow.getComponent<Collider>()), found.end());
}

TEST_F(PhysicsTest, DestroyingAndDeactivatingInsideCallbacksIsSafe) {
    // Pickups that vanish when touched, and one that switches the toucher off.
    struct Vanish : Component {
        void onTriggerEnter(Collider& other) override {
            if (object().name() == "switchOff") {
                // This switches off the other party of the very contact being delivered, while the
                // branch below destroys the receiver itself.
                other.object().setActive(false);
            } else {
                engine().destroy(object());
            }
        }
        void onTriggerStay(Collider&) override { ++stays; }
        int stays = 0;
    };
    Object& player = sphere("player", {0, 0, -3});
    body(player, 1, true);
    // From -3 at 5 units a second, 100 steps would take the player to 7: past the coins at 0 to 4
    // and into the switch at 6, where it is turned off.
    player.addComponent<Mover>(Vec3{0, 0, 5});
    for (int i = 0; i < 5; ++i) {
        Object& coin = sphere("coin", {0, 0, static_cast<float>(i)}, 0.3f, true);
        coin.addComponent<Vanish>();
    }
    Object& off = sphere("switchOff", {0, 0, 6}, 0.3f, true);
    off.addComponent<Vanish>();
    log(player, "player");
    step(100);
    EXPECT_EQ(count("player:enter:coin"), 5);
    EXPECT_EQ(count("player:exit:coin"), 0);  // they went with their objects
    EXPECT_FALSE(player.activeInHierarchy());
    EXPECT_EQ(world.colliderCount(), 1u);  // the switch's own
}

TEST_F(PhysicsTest, HeightFieldBelowABodyStaysStatic) {
    Object& rig = make("rig", {0, 0, 0});
    // Made simulated but weightless, so the rig would drift if the ball could push the terrain.
    body(rig, 1, true).setKinematic(false);
    rig.getComponent<RigidBody>()->setUseGravity(false);
    Object& terrain = make("terrain", {-2, 0, -2}, &rig);
    // Two by two samples 4 apart, starting at (-2, -2), form a flat patch centred under the ball.
    terrain.addComponent<HeightFieldCollider>().setHeights(2, 2, 4, {0, 0, 0, 0});
    Object& ball = sphere("ball", {0, 2, 0});
    body(ball);
    step(100);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, CollidersMadeBeforeTheWorldStayOutOfIt) {
    // A second engine is needed, since the fixture's own already has its physics world.
    Engine other;
    Object& early = other.createObject("early");
    early.addComponent<BoxCollider>();
    auto& late = other.addSystem<PhysicsWorld>();
    other.frame(Time::kFixedDeltaTime);
    EXPECT_EQ(late.colliderCount(), 0u);
    // Re-enabling joins the world that now exists.
    early.setActive(false);
    early.setActive(true);
    EXPECT_EQ(late.colliderCount(), 1u);
    // The lookup goes by engine, so two worlds can live side by side without being mixed up.
    EXPECT_EQ(PhysicsWorld::of(other), &late);
    EXPECT_EQ(PhysicsWorld::of(engine), &world);
}

}  // namespace
}  // namespace ew::test

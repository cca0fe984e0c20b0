/*
 * Checks a cart that chases a dragon and the trigger box at its front that hurts the dragon on
 * contact. Each test calls makeCart first, then steps the engine and reads the cart's position or
 * the dragon's health. The cart drives at 5 m/s, notices the dragon up to 10 m away and holds at 2
 * m. The trigger takes its damage from the cart, so tests run one step before making a contact.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/RampCartEnemyScript.h"
#include "enemies/RampHitTrigger.h"

namespace game {
namespace {

using ew::Vec3;

class RampCartTest : public test::EnemyTest {
  protected:
    // Fills every pointer of the fixture, which are null until then. The hit trigger sits on a
    // child with a collider of its own, apart from the cart's collider, so the two can be switched
    // separately.
    RampCartEnemyScript& makeCart(Vec3 dragonAt) {
        dragon = &makeDragon(dragonAt);
        auto& c = makeBlowApart<RampCartEnemyScript>(parts);
        c.target = dragon;
        c.Damage = 7;
        t->beginBuild();
        ew::Object& front = t.make("HitTrigger", parts.root);
        front.transform().setLocalPosition({0, 0, 1.5f});
        hitBox = &front.addComponent<ew::BoxCollider>(Vec3{1, 1, 1});
        hitBox->setTrigger(true);
        hit = &front.addComponent<RampHitTrigger>();
        t->endBuild();
        cart = &c;
        dragonCollider = &dragon->addComponent<ew::SphereCollider>(0.5f);
        return c;
    }
    Vec3 cartAt() const { return parts.root->transform().position(); }

    ew::Object* dragon = nullptr;
    test::EnemyParts parts;
    RampCartEnemyScript* cart = nullptr;
    ew::BoxCollider* hitBox = nullptr;
    RampHitTrigger* hit = nullptr;
    ew::SphereCollider* dragonCollider = nullptr;
};

// Turning and driving are separate answers because a cart within the stop distance still turns
// toward the dragon without moving.
struct ChaseCase {
    const char* name;
    Vec3 dragonAt;
    bool turns;
    bool drives;
};

class RampCartChase : public RampCartTest, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(RampCartChase, TurnsWithinRangeAndDrivesBeyondTheStopDistance) {
    const ChaseCase& c = GetParam();
    makeCart(c.dragonAt);
    t.step(1);
    EXPECT_EQ(cartAt() != Vec3::zero(), c.drives);
    // A cart facing a dragon straight ahead on +z would keep the identity rotation, so the cases
    // that turn all place the dragon off that axis.
    EXPECT_EQ(parts.root->transform().rotation() != ew::Quat::identity(), c.turns);
    if (c.drives) {
        // One frame of 1/60 s at 5 m/s is about 0.083 m.
        EXPECT_NEAR(ew::length(cartAt()), 5.0f / 60, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, RampCartChase,
                         ::testing::Values(
                             // The range includes its bound; the stop distance does too.
                             ChaseCase{"AtRange", {10, 0, 0}, true, true},
                             ChaseCase{"JustOutOfRange", {10.01f, 0, 0}, false, false},
                             ChaseCase{"Between", {4, 0, 3}, true, true},
                             ChaseCase{"AtStopDistance", {2, 0, 0}, true, false},
                             ChaseCase{"WithinStopDistance", {1, 0, 1}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RampCartTest, ChasesUntilItHoldsAtTheStopDistance) {
    makeCart({0, 0, 9});
    t.runSeconds(3);
    // From 9 m the cart needs 7 m, or 1.4 s, to reach the stop distance. It may end up to one
    // frame's travel (0.083 m) inside it, which the tolerance of 0.1 covers.
    EXPECT_NEAR(ew::distance(cartAt(), dragon->transform().position()), 2.0f, 0.1f);
    const Vec3 held = cartAt();
    t.runSeconds(1);
    EXPECT_EQ(cartAt(), held);
}

TEST_F(RampCartTest, MovesUpTowardADragonAbove) {
    // Straight up there is no horizontal direction to face, so the rotation must stay finite. In
    // 0.5 s the cart climbs about 2.5 m, well short of the 4 m at which it would stop.
    makeCart({0, 6, 0});
    t.runSeconds(0.5);
    EXPECT_GT(cartAt().y, 2.4f);
    EXPECT_TRUE(ew::isFinite(parts.root->transform().rotation()));
}

TEST_F(RampCartTest, StopsAtOnceForTheResultScreenOrADeadDragon) {
    makeOutcomeWatcher();
    makeCart({0, 0, 8});
    t.step(1);
    showResult(true);
    Vec3 at = cartAt();
    t.runSeconds(1);
    EXPECT_EQ(cartAt(), at);
    showResult(false);
    // Driving on shows that the screen only pauses the cart, and that it had not simply arrived:
    // it is still far outside the 2 m.
    t.step(1);
    EXPECT_NE(cartAt(), at);
    dragon->getComponent<PlayerStats>()->CurrentHealth = 0;
    at = cartAt();
    t.runSeconds(1);
    EXPECT_EQ(cartAt(), at);
}

TEST_F(RampCartTest, EveryNewContactOfTheHitTriggerDamages) {
    // At 30 m the cart stays put and physics adds no contact, so only the calls below count. Two
    // hits of 7 leave 86.
    makeCart({30, 0, 0});
    t.step(1);
    EXPECT_EQ(hit->damage(), 7) << "taken from the cart";
    hit->onTriggerEnter(*dragonCollider);
    t.step(1);  // contacts of one step are one hit; a later one is a new hit
    hit->onTriggerEnter(*dragonCollider);
    EXPECT_EQ(health(*dragon), 86);
    ew::SphereCollider& rock = t.make("Rock").addComponent<ew::SphereCollider>(1.0f);
    hit->onTriggerEnter(rock);
    EXPECT_EQ(health(*dragon), 86);
}

TEST_F(RampCartTest, HitTriggerThroughPhysicsDamagesOnEachEntry) {
    makeCart({0, 0, 30});
    dragon->addComponent<ew::RigidBody>().setKinematic(true);
    t.step(1);
    for (int i = 0; i < 2; ++i) {
        // 1.6 m is within the stop distance and 30 m is beyond the range, so the cart never drives
        // and the trigger stays in place. Each visit is one entry, and staying inside for 0.1 s
        // adds no damage.
        dragon->transform().setPosition({0, 0, 1.6f});  // inside the trigger
        t.runSeconds(0.1, 0.02f);
        dragon->transform().setPosition({0, 0, 30});
        t.runSeconds(0.1, 0.02f);
    }
    EXPECT_EQ(health(*dragon), 86);
}

TEST_F(RampCartTest, EnableAndDisableSwitchTheTrigger) {
    makeCart({30, 0, 0});
    t.step(1);
    hit->DisableTrigger();
    EXPECT_FALSE(hitBox->enabled());
    hit->EnableTrigger();
    EXPECT_TRUE(hitBox->enabled());
}

TEST_F(RampCartTest, DeathStopsTheCartButLeavesTheHitTriggerArmed) {
    makeCart({0, 0, 8});
    t.step(1);
    // The dragon is 8 m away, so a living cart would cover about 5 m in the second that follows.
    ew::sendMessage(*parts.root, msg::TakeDamage{50});
    EXPECT_TRUE(cart->dead());
    EXPECT_FALSE(parts.collider->enabled()) << "the first collider of its own object";
    EXPECT_TRUE(hitBox->enabled());
    const Vec3 at = cartAt();
    t.runSeconds(1);
    EXPECT_EQ(cartAt(), at);
    // A contact with the dead cart still costs the dragon 7.
    hit->onTriggerEnter(*dragonCollider);
    EXPECT_EQ(health(*dragon), 93);
}

}  // namespace
}  // namespace game

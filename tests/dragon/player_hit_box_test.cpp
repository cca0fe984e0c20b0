// Melee hit boxes: the 0.2 s hit cadence and what starts, holds and ends a hit.
#include <string>

#include "dragon/DragonFixture.h"
#include "dragon/PlayerHealthScript.h"
#include "dragon/PlayerHitBoxTrigger.h"

namespace game::test {
namespace {

// A dragon body with a bite box over a target at the origin.
class HitBox : public ::testing::Test {
  protected:
    // Puts a disabled trigger box over an enemy and lets tests switch it on, so that the start of
    // contact is known. The flag applyDamage carries the state: true means armed, false means that
    // a hit has started and is waiting out its 0.2 s. After the wait the damage goes to the
    // enemy's DamageLog and the box arms again. The tests then disturb that cycle by pausing,
    // disabling, deactivating, destroying or moving things.
    void SetUp() override {
        ew::Object& dragon = w.t.make("Dragon");
        dragon.setTag("Player");
        dragon.addComponent<ew::RigidBody>().setKinematic(true);
        boxObject = &w.t.make("BiteHitbox", &dragon);
        box = &boxObject->addComponent<ew::BoxCollider>(ew::Vec3{2, 2, 2});
        box->setTrigger(true);
        box->setEnabled(false);
        hitBox = &boxObject->addComponent<PlayerHitBoxTrigger>();
        hitBox->Damage = 5;
        enemy = &w.addEnemy({0, 0, 0});
        w.step();
    }
    DamageLog& log() { return *enemy->getComponent<DamageLog>(); }
    // Steps until the box has started a hit.
    void untilHitStarts() {
        for (int i = 0; i < 10 && hitBox->applyDamage; ++i)
            w.step();
        ASSERT_FALSE(hitBox->applyDamage);
    }

    DragonWorld w;
    ew::Object* boxObject = nullptr;
    ew::BoxCollider* box = nullptr;
    PlayerHitBoxTrigger* hitBox = nullptr;
    ew::Object* enemy = nullptr;
};

// Hits are more than 0.2 s apart and the first also waits 0.2 s, so a fifth would fall after 5 x
// 0.2 = 1.0 s.
TEST_F(HitBox, AnEnemyInsideForOneSecondTakesFourHits) {
    box->setEnabled(true);
    const double start = w.gameTime();
    w.runSeconds(1.0);
    EXPECT_EQ(log().hits, (std::vector<int>{5, 5, 5, 5}));
    ASSERT_FALSE(log().times.empty());
    // 0.2 s of waiting, then the next frame and the next physics step.
    EXPECT_GE(log().times[0] - start, 0.2);
    for (std::size_t i = 1; i < log().times.size(); ++i) {
        EXPECT_GT(log().times[i] - log().times[i - 1], 0.2);
        EXPECT_LT(log().times[i] - log().times[i - 1], 0.26);
    }
}

TEST_F(HitBox, OnlyEnemiesStartAHit) {
    for (const char* tag : {"Untagged", "Player", "Ground"}) {
        enemy->setTag(tag);
        box->setEnabled(true);
        w.runSeconds(1.0);
        box->setEnabled(false);
        // Lets a step pass with the box off, so the next tag begins with a fresh contact.
        w.step();
        EXPECT_TRUE(log().hits.empty()) << tag;
        EXPECT_TRUE(hitBox->applyDamage) << tag;
    }
}

TEST_F(HitBox, EnabledForLessThanOnePhysicsStepDealsNothing) {
    const auto steps = w.engine().time().physicsStepCount;
    box->setEnabled(true);
    w.step(1, 0.001f);
    ASSERT_EQ(w.engine().time().physicsStepCount, steps);  // no step saw the box
    box->setEnabled(false);
    w.runSeconds(1.0);
    EXPECT_TRUE(log().hits.empty());
}

// The wait runs on game time. After the pause 0.21 s is enough to finish it but too short for a
// second cycle, so exactly one hit is logged.
TEST_F(HitBox, APausedGameHoldsAPendingHit) {
    box->setEnabled(true);
    untilHitStarts();
    w.engine().setTimeScale(0);
    w.runSeconds(2.0);
    EXPECT_TRUE(log().hits.empty());
    w.engine().setTimeScale(1);
    w.runSeconds(0.21);
    EXPECT_EQ(log().hits.size(), 1u);
}

// Once started, a hit no longer depends on the collider: it lands and arms the box, and with the
// collider off no further hit begins.
TEST_F(HitBox, APendingHitLandsAfterTheBoxWentOff) {
    box->setEnabled(true);
    untilHitStarts();
    box->setEnabled(false);
    w.runSeconds(1.0);
    EXPECT_EQ(log().hits.size(), 1u);
    EXPECT_TRUE(hitBox->applyDamage);
}

// Deactivating the whole object drops the pending hit, unlike switching off just the collider.
TEST_F(HitBox, DeactivatingTheBoxEndsAPendingHitWithoutDamage) {
    box->setEnabled(true);
    untilHitStarts();
    boxObject->setActive(false);
    w.runSeconds(1.0);
    EXPECT_TRUE(log().hits.empty());
    boxObject->setActive(true);
    EXPECT_TRUE(hitBox->applyDamage);  // enabling re-arms
}

TEST_F(HitBox, AnEnemyGoneDuringTheWaitIsSkippedAndTheBoxReArms) {
    box->setEnabled(true);
    untilHitStarts();
    // From here log() must not be called, as it goes through the enemy pointer.
    w.engine().destroy(*enemy);
    w.runSeconds(0.3);
    EXPECT_TRUE(hitBox->applyDamage);
}

// Leaving arms the box without cancelling the wait already running, so the enemy is still hurt
// although it now stands 10 units away.
TEST_F(HitBox, AnyColliderLeavingReArmsAtOnce) {
    box->setEnabled(true);
    untilHitStarts();
    enemy->transform().setPosition({0, 0, 10});
    // Moved static colliders count as moving; the next step reports the exit.
    for (int i = 0; i < 3 && !hitBox->applyDamage; ++i)
        w.step();
    EXPECT_TRUE(hitBox->applyDamage);
    EXPECT_TRUE(log().hits.empty());  // the pending hit has not landed yet
    w.runSeconds(0.3);
    EXPECT_EQ(log().hits.size(), 1u);  // and still lands
}

// Both enemies overlap the box, but the four hits of this second all go to the first one; the
// second does not even get a turn in later cycles.
TEST_F(HitBox, OneEnemyPerCycleTheFirstReported) {
    ew::Object& second = w.addEnemy({0.5f, 0, 0}, {1, 1, 1}, 0.5f, "Second");
    box->setEnabled(true);
    w.runSeconds(1.0);
    EXPECT_EQ(log().hits.size(), 4u);
    EXPECT_TRUE(second.getComponent<DamageLog>()->hits.empty());
}

TEST(PlayerHealth, StartCopiesTheSceneHealthAsTheMaximum) {
    DragonWorld w;
    auto& health = w.t.make("Dragon").addComponent<PlayerHealthScript>();
    // Must be set before the first step, because the component copies it when it starts.
    health.currentHealth = 70;
    w.step();
    EXPECT_EQ(health.MaxHealth, 70);
}

}  // namespace
}  // namespace game::test

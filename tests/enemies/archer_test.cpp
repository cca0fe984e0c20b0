/*
 * Drives an archer enemy through detection, aiming, shooting and death, and compares its state
 * with values worked out by hand. ArcherTest builds a dragon and one archer and logs the arrows it
 * spawns; the tests then move the dragon, change its health or show the result screen between
 * timed runs. The first step matters: with the dragon in range it raises the alert that starts the
 * shooting schedule, so later times count from there.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EnemyFixture.h"
#include "enemies/ArcherEnemyController.h"
#include "enemies/DissolveOnDeath.h"
#include "enemies/EnemyArrowControl.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"

namespace game {
namespace {

using ew::Vec3;

// The controller has one state and no transitions, so its parameters hold what the archer last
// wrote, and the tests can read Alert and Died back.
std::shared_ptr<const ew::AnimatorController> archerAnimations() {
    auto c = std::make_shared<ew::AnimatorController>("archer");
    c->addBool("Alert");
    c->addTrigger("Shoot");
    c->addBool("Died");
    c->addState("Idle", 1.0f);
    return c;
}

class ArcherTest : public test::EnemyTest {
  protected:
    // An archer at the origin facing +Z, its dragon at `dragonAt`.
    ArcherEnemyController& makeArcher(Vec3 dragonAt, bool detect = true, float alertRange = 0,
                                      float dangerZone = 0) {
        dragon = &makeDragon(dragonAt);
        // The settings go in before the archer's first step, so its start logic sees them,
        // including a range of 0 that it replaces with 10.
        t->beginBuild();
        archerObject = &t.make("Archer");
        archerObject->setTag("Enemy");
        animator = &archerObject->addComponent<ew::Animator>(archerAnimations());
        body = &archerObject->addComponent<ew::MeshRenderer>(nullptr, ew::makeMaterial());
        auto& stats = archerObject->addComponent<EnemyStats>();
        stats.CurrentHealth = 30;
        archerObject->addComponent<DissolveOnDeath>().disolveMaterial =
            ew::makeMaterial(ew::ShaderKind::Dissolve);
        auto& a = archerObject->addComponent<ArcherEnemyController>();
        a.target = dragon;
        a.detect = detect;
        a.alertRange = alertRange;
        a.dangerZone = dangerZone;
        // Shots fall due about 0.5, 1.5, 2.5 s and so on after the alert; exact shot counts are
        // read between those moments, clear of frame rounding.
        a.firstShootTime = 0.5f;
        a.ShootInterval = 1.0f;
        ew::Object& hand = t.make("Hand", archerObject);
        hand.transform().setLocalPosition({0, 1, 0});
        a.ejectionPoint = &hand;
        // The prefab keeps a reference to the arrows member and logs each copy there as it spawns.
        a.arrows = recordingPrefab("Arrow", arrows, [](ew::Object& o) {
            addBody(o);
            o.addComponent<EnemyArrowControl>().destroyTime = 30;
        });
        t->endBuild();
        archer = &a;
        return a;
    }
    void moveDragon(Vec3 p) { dragon->transform().setPosition(p); }
    bool bowRaised() const { return animator->getBool("Alert"); }

    ew::Object* dragon = nullptr;
    ew::Object* archerObject = nullptr;
    ew::Animator* animator = nullptr;
    ew::MeshRenderer* body = nullptr;
    ArcherEnemyController* archer = nullptr;
    test::Spawned arrows;
};

// One row of the range table. When the archer alerts, rangeAfter is the range plus the danger
// zone: 6 + 4 = 10.
struct AlertCase {
    const char* name;
    bool detect;
    float alertRange, dangerZone;
    float distance;
    bool alert;
    float rangeAfter;
};

class ArcherAlert : public ArcherTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(ArcherAlert, AlertsStrictlyInsideItsRange) {
    const AlertCase& c = GetParam();
    makeArcher({0, 0, c.distance}, c.detect, c.alertRange, c.dangerZone);
    t.step(2);
    EXPECT_EQ(archer->alert, c.alert);
    EXPECT_EQ(bowRaised(), c.alert);
    EXPECT_FLOAT_EQ(archer->alertRange, c.rangeAfter);
    EXPECT_FLOAT_EQ(archer->distance, c.distance);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ArcherAlert,
    ::testing::Values(
        // Ranges left at 0 become 10, and the first alert extends the range by 10.
        AlertCase{"DefaultsJustInside", true, 0, 0, 9.99f, true, 20},
        AlertCase{"DefaultsAtTheBound", true, 0, 0, 10, false, 10},
        AlertCase{"DefaultsOutside", true, 0, 0, 10.5f, false, 10},
        AlertCase{"DetectOff", false, 0, 0, 3, false, 10},
        AlertCase{"OwnRanges", true, 6, 4, 5.5f, true, 10},
        AlertCase{"OwnRangesOutside", true, 6, 4, 6.5f, false, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// At 9 m the dragon is inside the default 10, so the alert widens the range to 20. The order of
// the legs matters: 20 m comes once while alert and once while not, with opposite results, because
// at the exact bound the previous state is kept.
TEST_F(ArcherTest, ExtendedRangeHoldsTheAlertTo20MetresForGood) {
    makeArcher({0, 0, 9});
    t.step(2);
    ASSERT_TRUE(archer->alert);
    struct Leg {
        float distance;
        bool alert;
    };
    // Strict both ways: exactly 20 neither drops nor raises the alert.
    for (const Leg& leg : {Leg{19.5f, true}, Leg{20, true}, Leg{20.5f, false}, Leg{20, false},
                           Leg{19.5f, true}, Leg{20.5f, false}, Leg{15, true}}) {
        moveDragon({0, 0, leg.distance});
        t.step(1);
        EXPECT_EQ(archer->alert, leg.alert) << "at " << leg.distance << " m";
        EXPECT_EQ(bowRaised(), leg.alert);
        EXPECT_FLOAT_EQ(archer->alertRange, 20) << "extended once only";
    }
}

TEST_F(ArcherTest, ShootsOnItsScheduleAndASecondAlertDoublesTheShots) {
    makeArcher({0, 0, 8});
    t.step(1);  // alert: first shot 0.5 s later, then every second
    t.runSeconds(0.45);
    EXPECT_EQ(arrows.count(), 0);
    t.runSeconds(0.1);
    EXPECT_EQ(arrows.count(), 1);
    t.runSeconds(1.0);
    EXPECT_EQ(arrows.count(), 2);

    // Leaving the range lowers the bow, but the schedule keeps shooting.
    moveDragon({0, 0, 25});
    t.step(1);
    ASSERT_FALSE(archer->alert);
    const int before = arrows.count();
    // This window takes in the shots due near 2.5 and 3.5 s.
    t.runSeconds(2.0);
    EXPECT_EQ(arrows.count(), before + 2);

    // Coming back starts one more schedule: two shots per interval from then on.
    moveDragon({0, 0, 12});
    t.step(1);
    ASSERT_TRUE(archer->alert);
    // 12 m alerts only because the range is now 20. The 0.7 s takes in the new schedule's first
    // shot, so both are in rhythm when counting starts: two schedules for 3 s give 6 shots.
    t.runSeconds(0.7);
    const int afterReturn = arrows.count();
    t.runSeconds(3.0);
    EXPECT_EQ(arrows.count(), afterReturn + 6);
}

TEST_F(ArcherTest, OutOfRangeItStopsTurningButItsArrowsStillAimAtTheDragon) {
    makeArcher({0, 0, 8});
    t.step(1);
    moveDragon({25, 0, 0});  // far to the right
    t.step(1);
    const ew::Quat facing = archerObject->transform().rotation();
    t.runSeconds(1.5);
    EXPECT_EQ(archerObject->transform().rotation(), facing) << "no turning while not alert";
    ASSERT_GE(arrows.count(), 1);
    // The aim line starts at the hand, 1 m above the archer's origin, and slopes down to the
    // dragon.
    const Vec3 from = archerObject->transform().position() + Vec3{0, 1, 0};
    const Vec3 wanted = (dragon->transform().position() - from).normalized();
    const ew::Object* arrow = arrows.last();
    ASSERT_NE(arrow, nullptr);
    const Vec3 f = arrow->transform().forward();
    EXPECT_GT(ew::dot(f, wanted), 0.99f);
    // An impulse of 25 along its forward: 25 m/s for the 1 kg test arrow.
    const Vec3 v = arrow->getComponent<ew::RigidBody>()->velocity();
    EXPECT_NEAR(v.length(), 25.0f, 1e-3f);
    EXPECT_GT(ew::dot(v.normalized(), f), 0.9999f);
}

// The dragon stands at 45 degrees, so a finished turn gives a forward x of about 0.71; the bound
// of 0.6 leaves room for a turn still closing in.
TEST_F(ArcherTest, AlertArcherTurnsTowardTheDragon) {
    makeArcher({6, 0, 6});
    t.runSeconds(2.0);
    const Vec3 f = archerObject->transform().forward();
    EXPECT_GT(f.x, 0.6f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
}

// Straight overhead the horizontal offset is zero and gives no heading, and normalizing it could
// put NaN into the rotation. At 6 m the dragon is still in range, so the alert holds.
TEST_F(ArcherTest, DragonStraightAboveGivesAFiniteUnchangedRotation) {
    makeArcher({0, 0, 5});
    t.runSeconds(0.5);
    const ew::Quat before = archerObject->transform().rotation();
    moveDragon({0, 6, 0});
    t.runSeconds(0.5);
    const ew::Quat q = archerObject->transform().rotation();
    EXPECT_TRUE(ew::isFinite(q));
    EXPECT_EQ(q, before);
    EXPECT_TRUE(archer->alert);
}

// The dragon is about 4.2 m away, well inside the default range, so only the detect flag holds the
// archer back.
TEST_F(ArcherTest, DetectOffNeverAlertsTurnsOrShoots) {
    makeArcher({3, 0, 3}, false);
    t.runSeconds(3.0);
    EXPECT_FALSE(archer->alert);
    EXPECT_EQ(archerObject->transform().rotation(), ew::Quat::identity());
    EXPECT_EQ(arrows.count(), 0);
}

// The dragon dies before the first shot. Shots due near 0.5, 1.5 and 2.5 s are skipped, not saved
// up: the second after the revival brings only the one due near 3.5 s.
TEST_F(ArcherTest, DeadDragonFreezesTheArcherWhileTheScheduleIdles) {
    makeArcher({4, 0, 4});
    t.step(1);
    dragon->getComponent<PlayerStats>()->CurrentHealth = 0;
    const ew::Quat frozen = archerObject->transform().rotation();
    t.runSeconds(3.0);
    EXPECT_EQ(arrows.count(), 0);
    EXPECT_EQ(archerObject->transform().rotation(), frozen);
    // Revived: the schedule that kept running shoots again, no new alert needed.
    dragon->getComponent<PlayerStats>()->CurrentHealth = 50;
    t.runSeconds(1.0);
    EXPECT_EQ(arrows.count(), 1);
}

// The screen appears once the schedule is running, and the shots skipped meanwhile are not made up
// when it closes.
TEST_F(ArcherTest, ResultScreenStopsTheArrowsButNotTheTurning) {
    makeOutcomeWatcher();
    makeArcher({5, 0, 5});
    t.step(1);
    showResult(true);
    const ew::Quat before = archerObject->transform().rotation();
    t.runSeconds(3.0);
    EXPECT_EQ(arrows.count(), 0);
    EXPECT_NE(archerObject->transform().rotation(), before);
    showResult(false);
    t.runSeconds(1.0);
    EXPECT_EQ(arrows.count(), 1);
}

// The hit lands between the shots due at 0.5 and 1.5 s, so a schedule that outlived the archer
// would add arrows in the next 2.9 s.
TEST_F(ArcherTest, KillingHitStopsShotsAndDissolvesThreeSecondsLater) {
    makeArcher({0, 0, 5});
    t.runSeconds(0.6);
    ASSERT_EQ(arrows.count(), 1);
    ew::sendMessage(*archerObject, msg::TakeDamage{30});
    EXPECT_FALSE(archer->isAlive());
    EXPECT_FALSE(archer->alert);
    EXPECT_TRUE(animator->getBool("Died"));
    // makeArcher adds no rigid body, so this one comes from the game code. Being kinematic, it
    // does not fall although gravity is on.
    auto* rb = archerObject->getComponent<ew::RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 60);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_TRUE(rb->useGravity());
    t.runSeconds(2.9);
    EXPECT_EQ(arrows.count(), 1) << "no shot after the death";
    EXPECT_EQ(body->sharedMaterial()->shader(), ew::ShaderKind::Lit);
    t.runSeconds(0.2);
    EXPECT_EQ(body->sharedMaterial()->shader(), ew::ShaderKind::Dissolve);
    t.runSeconds(5.5);
    EXPECT_FALSE(archerObject->activeSelf());
}

}  // namespace
}  // namespace game

/*
 * Checks when, where and how three kinds of enemy shoot at a dragon: a building that never turns,
 * a mechanical shooter that turns and may drive, and an enemy building that turns about the
 * vertical. A test places the dragon, builds a shooter aimed at it, runs the engine and counts the
 * copies that the recording prefabs collected. All three fire only within 10 m, first on the frame
 * they can and then every 2 s. They differ in how they treat a dead dragon and the result screen,
 * which the later tests pin down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EnemyFixture.h"
#include "enemies/BuildingShootingScript.h"
#include "enemies/EnemyBuildingsScript.h"
#include "enemies/MechanicalAIShooting.h"

namespace game {
namespace {

using ew::Vec3;

class ShooterTest : public test::EnemyTest {
  protected:
    // Must come before building, mechanical or enemyBuilding: they take the dragon pointer as it
    // is at that moment, and a later call would leave them without a target.
    ew::Object& dragonAt(Vec3 p) {
        dragon = &makeDragon(p);
        return *dragon;
    }
    BuildingShootingScript& building(Vec3 at = {}) {
        auto& b = makeBlowApart<BuildingShootingScript>(parts, at);
        b.target = dragon;
        // Each shell gets a body as it is made, so that the tests can read the velocity the
        // shooter gave it.
        b.ArrowPrefab = recordingPrefab("Shell", shots, [](ew::Object& o) { addBody(o, true); });
        b.MuzzleFlash = recordingPrefab("Flash", flashes);
        return b;
    }
    MechanicalAIShooting& mechanical(bool fixed, Vec3 at = {}) {
        auto& m = makeBlowApart<MechanicalAIShooting>(parts, at);
        m.target = dragon;
        m.isFixed = fixed;
        m.ArrowPrefab = recordingPrefab("Shell", shots, [](ew::Object& o) { addBody(o, true); });
        return m;
    }
    // Builds the object by hand, with 40 health so that one message of 40 damage kills it. With
    // ownBody false it has neither body nor collider.
    EnemyBuildingsScript& enemyBuilding(Vec3 at = {}, bool ownBody = true) {
        t->beginBuild();
        ew::Object& o = t.make("EnemyBuilding");
        o.setTag("Enemy");
        o.transform().setPosition(at);
        if (ownBody) {
            o.addComponent<ew::RigidBody>().setKinematic(true);
            o.addComponent<ew::BoxCollider>(Vec3{2, 2, 2});
        }
        o.addComponent<EnemyStats>().CurrentHealth = 40;
        ew::Object& muzzle = t.make("Muzzle", &o);
        // EnemyBuildingAim places its dragons relative to this point, so the two must change
        // together.
        muzzle.transform().setLocalPosition({0, 3, 1});
        auto& e = o.addComponent<EnemyBuildingsScript>();
        e.target = dragon;
        e.ShootingPoint = &muzzle;
        e.ArrowPrefab = recordingPrefab("Shell", shots, [](ew::Object& o2) { addBody(o2, true); });
        t->endBuild();
        buildingObject = &o;
        return e;
    }
    // Direction of the latest shot's velocity.
    Vec3 lastShotDirection() const {
        // Needs at least one recorded shot with a body; callers assert the count first.
        return shots.last()->getComponent<ew::RigidBody>()->velocity().normalized();
    }

    ew::Object* dragon = nullptr;
    // Set by enemyBuilding only; the other shooters are reached through parts.
    ew::Object* buildingObject = nullptr;
    test::EnemyParts parts;
    test::Spawned shots;
    test::Spawned flashes;
};

// ---- range bounds, all three shooters ----

enum class Kind { Building, FixedMechanical, EnemyBuilding };

struct RangeCase {
    Kind kind;
    float distance;
    int shots;
};

class ShooterRange : public ShooterTest, public ::testing::WithParamInterface<RangeCase> {};

// The range is measured from the object, not the muzzle. With the dragon at 10 m, the enemy
// building's muzzle at (0, 3, 1) is only about 9.5 m away, and still it must not fire.
TEST_P(ShooterRange, ShootsOnlyStrictlyInsideItsRange) {
    const RangeCase& c = GetParam();
    dragonAt({0, 0, c.distance});
    switch (c.kind) {
        case Kind::Building:
            building();
            break;
        case Kind::FixedMechanical:
            // Fixed, because a mechanical shooter free to drive would be on its way at this
            // distance and hold its fire.
            mechanical(true);
            break;
        case Kind::EnemyBuilding:
            enemyBuilding();
            break;
    }
    // The second frame must add no shot, so a count of 1 also shows that the cooldown has begun.
    t.step(2);
    EXPECT_EQ(shots.count(), c.shots);
}

INSTANTIATE_TEST_SUITE_P(Bounds, ShooterRange,
                         ::testing::Values(RangeCase{Kind::Building, 9.99f, 1},
                                           RangeCase{Kind::Building, 10, 0},
                                           RangeCase{Kind::Building, 10.5f, 0},
                                           RangeCase{Kind::FixedMechanical, 9.99f, 1},
                                           RangeCase{Kind::FixedMechanical, 10, 0},
                                           RangeCase{Kind::EnemyBuilding, 9.99f, 1},
                                           RangeCase{Kind::EnemyBuilding, 10, 0}));

// ---- shooting building ----

TEST_F(ShooterTest, BuildingFiresOnTheFirstFrameThenOncePerCooldown) {
    // Shots fall at about 0, 2 and 4 s: one by 1.97 s, two by 2.07 s, three by 4.07 s.
    dragonAt({0, 0, 6});
    building();
    t.step(1);
    EXPECT_EQ(shots.count(), 1);
    EXPECT_EQ(flashes.count(), 1);
    t.runSeconds(1.95);
    EXPECT_EQ(shots.count(), 1);
    t.runSeconds(0.1);
    EXPECT_EQ(shots.count(), 2);
    t.runSeconds(2.0);
    EXPECT_EQ(shots.count(), 3);
}

TEST_F(ShooterTest, BuildingShotFliesStraightAtTheDragonWithoutGravity) {
    // Off to the side, so that a building that can't turn has to aim the shot itself and not just
    // fire along its front.
    dragonAt({3, 0, 6});
    building();
    t.step(1);
    ASSERT_EQ(shots.count(), 1);
    auto* body = shots.last()->getComponent<ew::RigidBody>();
    EXPECT_FALSE(body->useGravity());
    const Vec3 muzzle = parts.muzzle->transform().position();
    const Vec3 wanted = (dragon->transform().position() - muzzle).normalized();
    EXPECT_NEAR(body->velocity().length(), 2.0f, 1e-4f);
    EXPECT_GT(ew::dot(lastShotDirection(), wanted), 0.9999f);
    EXPECT_EQ(shots.last()->transform().position(), muzzle);
    EXPECT_EQ(flashes.last()->transform().position(), muzzle);
    EXPECT_EQ(parts.root->transform().rotation(), ew::Quat::identity()) << "never turns";
}

TEST_F(ShooterTest, BuildingReEnteringDuringTheCooldownGetsNoExtraShot) {
    dragonAt({0, 0, 6});
    building();
    t.step(1);
    // The cooldown runs on while the dragon is out of range. Back after 0.5 s, it draws no shot by
    // 1.5 s, and the second comes at 2 s after the first, neither earlier nor delayed by the
    // absence.
    dragon->transform().setPosition({0, 0, 30});
    t.runSeconds(0.5);
    dragon->transform().setPosition({0, 0, 5});
    t.runSeconds(1.0);
    EXPECT_EQ(shots.count(), 1);
    t.runSeconds(0.6);
    EXPECT_EQ(shots.count(), 2);
}

TEST_F(ShooterTest, BuildingPausesWhileTheDragonIsOffOrDeadAndFindsStatsOnAParent) {
    ew::Object& rig = makeDragon({0, 0, 6});
    dragon = &t.make("DragonModel", &rig);  // stats on the parent
    building();
    // Only the model goes inactive and the rig with the stats stays active, so it is the target's
    // own state that holds the fire. The shot comes on the first frame after it returns.
    dragon->setActive(false);
    t.runSeconds(1);
    EXPECT_EQ(shots.count(), 0);
    dragon->setActive(true);
    t.step(1);
    EXPECT_EQ(shots.count(), 1);
    // The target has no stats itself, so the building must look up to the parent to see that the
    // dragon is dead.
    rig.getComponent<PlayerStats>()->CurrentHealth = 0;
    t.runSeconds(3);
    EXPECT_EQ(shots.count(), 1);
}

TEST_F(ShooterTest, KillingHitStopsTheBuildingsShots) {
    dragonAt({0, 0, 6});
    building();
    t.step(1);
    ew::sendMessage(*parts.root, msg::TakeDamage{50});
    // Longer than the 2 s cooldown, so a living building would have fired again.
    t.runSeconds(3);
    EXPECT_EQ(shots.count(), 1);
}

// ---- mechanical shooter ----

TEST_F(ShooterTest, FixedMechanicalOnlyTurnsAndShoots) {
    // About 8.5 m away: within range but beyond the 5 m stopping distance, where one that isn't
    // fixed would drive. Full aim would give a forward x of 0.71.
    dragonAt({6, 0, 6});
    mechanical(true);
    t.runSeconds(4.1);
    EXPECT_EQ(parts.root->transform().position(), Vec3::zero());
    EXPECT_EQ(shots.count(), 3);
    EXPECT_GT(parts.root->transform().forward().x, 0.5f);
}

TEST_F(ShooterTest, MechanicalDrivesUntilItStandsWithinStoppingDistanceThenFires) {
    dragonAt({0, 0, 8});
    auto& m = mechanical(false);
    t.step(1);
    EXPECT_TRUE(m.moving());
    EXPECT_NEAR(parts.root->transform().position().z, 2.0f / 60, 1e-4f);
    EXPECT_EQ(shots.count(), 0) << "in range, but driving";
    t.runSeconds(1.4);  // 8 -> 5 m at 2 m/s takes 1.5 s
    EXPECT_EQ(shots.count(), 0);
    // Driving ends about 1.5 s after the start, and the first shot comes as soon as it stands.
    // This point, at about 1.6 s, lies just after it, and the next shot follows 2 s later, at
    // about 3.5 s.
    t.runSeconds(0.2);
    EXPECT_FALSE(m.moving());
    EXPECT_NEAR(m.distanceFromTarget, 5.0f, 0.05f);
    EXPECT_EQ(shots.count(), 1);
    t.runSeconds(2.05);
    EXPECT_EQ(shots.count(), 2);
}

TEST_F(ShooterTest, MechanicalExactlyAtStoppingDistanceStandsAndShoots) {
    // The stopping distance counts as arrived, so it stands and fires on the first frame.
    dragonAt({0, 0, 5});
    auto& m = mechanical(false);
    t.step(1);
    EXPECT_FALSE(m.moving());
    EXPECT_EQ(parts.root->transform().position(), Vec3::zero());
    EXPECT_EQ(shots.count(), 1);
}

TEST_F(ShooterTest, MechanicalMovesUpTowardADragonAbove) {
    // The dragon is straight overhead, where no horizontal facing exists; the rotation must stay
    // finite while it climbs 2 m in the second.
    dragonAt({0, 9, 0});
    mechanical(false);
    t.runSeconds(1);
    EXPECT_GT(parts.root->transform().position().y, 1.9f);
    EXPECT_TRUE(ew::isFinite(parts.root->transform().rotation()));
}

TEST_F(ShooterTest, MechanicalAimsTwentyDegreesAboveTheDragonAndKeepsGravity) {
    // Level with the muzzle, the line to the dragon has no pitch of its own, so the angle measured
    // below is the added 20 degrees alone.
    dragonAt({0, 2, 4});  // level with the muzzle
    mechanical(true);
    t.step(1);
    ASSERT_EQ(shots.count(), 1);
    EXPECT_TRUE(shots.last()->getComponent<ew::RigidBody>()->useGravity());
    const Vec3 d = lastShotDirection();
    EXPECT_NEAR(std::asin(d.y) * ew::mathf::kRad2Deg, 20.0f, 0.05f);
    EXPECT_NEAR(d.x, 0.0f, 1e-4f);
    EXPECT_NEAR(shots.last()->getComponent<ew::RigidBody>()->velocity().length(), 2.0f, 1e-4f);
}

// ---- enemy building ----

TEST_F(ShooterTest, EnemyBuildingTurnsAboutTheVerticalOnly) {
    // About 9.4 m away, so in range. Facing it fully gives a forward x of 7 / sqrt(53) = 0.96. The
    // upward pitch of the aim must not reach the building's own rotation, even after several
    // shots.
    dragonAt({7, 6, 2});  // above the muzzle: its aim pitches up at every shot
    enemyBuilding();
    t.runSeconds(6.0);
    ASSERT_GE(shots.count(), 3);
    const ew::Transform& tr = buildingObject->transform();
    EXPECT_NEAR(tr.up().y, 1.0f, 1e-4f) << "no lean, no tumble";
    EXPECT_TRUE(ew::isFinite(tr.rotation()));
    const Vec3 f = tr.forward();
    EXPECT_GT(f.x, 0.9f) << "it has turned toward the dragon";
}

// The expected pitch is the elevation of the dragon seen from the muzzle plus 20 degrees, capped
// at 90.
struct TiltCase {
    const char* name;
    Vec3 dragonFromMuzzle;
    float pitchDegrees;  // of the shot above the horizontal
};

class EnemyBuildingAim : public ShooterTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(EnemyBuildingAim, TiltsTwentyDegreesUpButNeverPastVertical) {
    const TiltCase& c = GetParam();
    dragonAt(Vec3{0, 3, 1} + c.dragonFromMuzzle);
    enemyBuilding();
    t.step(1);
    ASSERT_EQ(shots.count(), 1);
    const Vec3 d = lastShotDirection();
    // Rounding can push the y of a straight upward shot slightly past 1, where asin gives no
    // number, hence the clamp.
    EXPECT_NEAR(std::asin(ew::mathf::clamp(d.y, -1, 1)) * ew::mathf::kRad2Deg, c.pitchDegrees,
                0.1f);
    const Vec3 flat{c.dragonFromMuzzle.x, 0, c.dragonFromMuzzle.z};
    // A tilt carried past the vertical would point away from the dragon, while its sine could
    // still look right. The horizontal part shows it.
    EXPECT_GE(ew::dot(Vec3{d.x, 0, d.z}, flat), -1e-4f) << "never backward";
}

// Below is -45 + 20 = -25 and SixtyUp is 60 + 20 = 80. HighUp would be 78.7 + 20 = 98.7 and
// AlmostOverhead about 109, so both end at 90.
INSTANTIATE_TEST_SUITE_P(Elevations, EnemyBuildingAim,
                         ::testing::Values(TiltCase{"Level", {0, 0, 5}, 20},
                                           TiltCase{"Below", {0, -2, 2}, -25},
                                           TiltCase{"HighUp", {0, 5, 1}, 90},
                                           TiltCase{"AlmostOverhead", {0.1f, 6, 0}, 90},
                                           TiltCase{"SixtyUp", {0, 1.7320508f, 1}, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the shooting building, this one checks neither the dragon's health nor whether it is
// active. Three shots in 4.1 s is its full rate.
TEST_F(ShooterTest, EnemyBuildingKeepsShootingAtADeadOrHiddenDragon) {
    dragonAt({2, 0, 6});
    enemyBuilding();
    dragon->getComponent<PlayerStats>()->CurrentHealth = 0;
    dragon->setActive(false);
    t.runSeconds(4.1);
    EXPECT_EQ(shots.count(), 3);
}

TEST_F(ShooterTest, EnemyBuildingFallsAndIsOffTwoSecondsAfterItsDeath) {
    dragonAt({2, 0, 6});
    auto& e = enemyBuilding();
    t.step(1);
    ew::sendMessage(*buildingObject, msg::TakeDamage{40});
    EXPECT_TRUE(e.dead());
    // Death hands the body over to physics and turns off the collider, so nothing holds it up and
    // it sinks until it is switched off.
    EXPECT_FALSE(buildingObject->getComponent<ew::RigidBody>()->isKinematic());
    EXPECT_FALSE(buildingObject->getComponent<ew::BoxCollider>()->enabled());
    dragon->transform().setPosition({-5, 0, 1});
    t.runSeconds(1.9);
    EXPECT_EQ(shots.count(), 1);
    EXPECT_TRUE(buildingObject->activeSelf());
    EXPECT_LT(buildingObject->transform().position().y, 0) << "physics took it over";
    t.runSeconds(0.2);
    EXPECT_FALSE(buildingObject->activeSelf());
}

TEST_F(ShooterTest, EnemyBuildingWithoutBodyOrColliderStillDies) {
    dragonAt({2, 0, 6});
    // Death must cope with a missing body and collider and still switch the object off after 2 s.
    enemyBuilding({}, false);
    t.step(1);
    ew::sendMessage(*buildingObject, msg::TakeDamage{40});
    t.runSeconds(2.1);
    EXPECT_FALSE(buildingObject->activeSelf());
}

// ---- the result screen ----

TEST_F(ShooterTest, ResultScreenStopsTheMechanicalWhileBothBuildingsKeepShooting) {
    makeOutcomeWatcher();
    dragonAt({0, 0, 0});
    // The mechanical shooter needs its own parts, since the shared ones go to the building, and
    // each shooter records its shots separately so that the counts don't mix.
    test::EnemyParts mechParts;
    test::Spawned mechShots, buildingShots, enemyBuildingShots;
    // About 6.7 m from the dragon: in range but beyond the 5 m at which it would stand, so without
    // the screen it would turn and drive at once.
    auto& m = makeBlowApart<MechanicalAIShooting>(mechParts, {6, 0, 3});
    m.target = dragon;
    m.ArrowPrefab = recordingPrefab("M", mechShots);
    auto& b = makeBlowApart<BuildingShootingScript>(parts, {-4, 0, 0});
    b.target = dragon;
    b.ArrowPrefab = recordingPrefab("B", buildingShots);
    auto& e = enemyBuilding({5, 0, -4});
    // Replaces the prefab that enemyBuilding set, which would record into the shared shots.
    e.ArrowPrefab = recordingPrefab("E", enemyBuildingShots);
    showResult(true);
    // Taken while the screen is already up and before any frame runs, so the slightest turn or
    // move during it shows as a difference.
    const ew::Quat mechFacing = mechParts.root->transform().rotation();
    const ew::Quat enemyFacing = buildingObject->transform().rotation();
    const Vec3 mechAt = mechParts.root->transform().position();
    t.runSeconds(4.1);
    EXPECT_EQ(mechShots.count(), 0);
    EXPECT_EQ(mechParts.root->transform().rotation(), mechFacing) << "no turning";
    EXPECT_EQ(mechParts.root->transform().position(), mechAt) << "no driving";
    EXPECT_EQ(buildingShots.count(), 3);
    EXPECT_EQ(enemyBuildingShots.count(), 3);
    EXPECT_NE(buildingObject->transform().rotation(), enemyFacing) << "still turning";
    showResult(false);
    t.runSeconds(2.5);
    EXPECT_NE(mechParts.root->transform().position(), mechAt) << "resumes after the screen";
}

}  // namespace
}  // namespace game

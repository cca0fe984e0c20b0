// The fireball launcher: taps, drags, charging and the cool-down.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "dragon/DragonFireScript.h"
#include "dragon/DragonFixture.h"
#include "dragon/TapToShootScript.h"
#include "platform/physics/SphereCollider.h"

namespace game::test {
namespace {

// Plays finger input through the touch relay into TapToShootScript and reads the result from the
// fireballs it makes. The fixture's prefab stores the game time and the object of each copy in
// shots, so tests can count shots, time them and look at their aim and damage. A press charges the
// big ball, a release without a drag asks for a shot, and a shot starts a cool-down of two
// seconds. The ball pointers are raw and a ball removes itself after five seconds, so they must be
// read soon after the shot.
struct Shot {
    double time;
    ew::Object* ball;
};

// A top-down dragon 10 units above the ground, its mouth behind it, under a camera looking
// straight down; the fireball template records every copy made.
class Launcher : public ::testing::Test {
  protected:
    void SetUp() override {
        cam = &w.addCamera();
        w.addGround();
        relay = &w.addRelay();
        dragon = &w.t.make("Dragon");
        dragon->transform().setPosition({0, 10, 0});
        anim = &w.addAnimator(*dragon);
        mouth = &w.t.make("ShootingPoint", dragon);
        mouth->transform().setPosition({0, 10, -10});
        big = &w.t.make("BigFireBall", dragon);
        // Half size leaves room for the charge, which grows the ball until it passes scale 1.
        big->transform().setLocalScale({0.5f, 0.5f, 0.5f});
        big->setActive(false);

        shooter = &dragon->addComponent<TapToShootScript>();
        // The fields are filled before the first step below, which starts the script. Its camera
        // and animator are left unset on purpose, since it has to find those itself.
        shooter->ESM = relay;
        shooter->ShootingPoint = mouth;
        shooter->BigFireBall = big;
        shooter->FireBall = ew::Prefab{"FireBall", [this](ew::Object& root) {
                                           root.addComponent<ew::SphereCollider>(0.25f);
                                           root.addComponent<ew::RigidBody>().setUseGravity(false);
                                           // Speed 0 keeps a ball where it was made, so its
                                           // position can still be compared with the mouth and it
                                           // never reaches the ground.
                                           root.addComponent<DragonFireScript>().speed = 0;
                                           shots.push_back({w.gameTime(), &root});
                                       }};
        w.step();
    }

  public:
    // A finger action at a time after the start of a schedule.
    enum class Act { Tap, Drag, Press, Release };
    struct Timed {
        double at;
        Act act;
        ew::Vec2 where = DragonWorld::kScreenCenter;
    };

  protected:
    // Needs a shot with that index whose ball still exists; at() throws for an index that was
    // never shot.
    DragonFireScript& fire(std::size_t i) {
        return *shots.at(i).ball->getComponent<DragonFireScript>();
    }

    // Runs for `seconds` of game time, doing each scheduled action at its time.
    void play(const std::vector<Timed>& schedule, double seconds) {
        const double start = w.gameTime();
        std::size_t next = 0;
        while (w.gameTime() - start < seconds) {
            // Takes one action per pass and looks only at the next entry, so a schedule must be
            // sorted by time. An action can start up to a frame late, which the tolerance of the
            // timing test allows for.
            if (next < schedule.size() && w.gameTime() - start >= schedule[next].at) {
                const Timed& s = schedule[next++];
                switch (s.act) {
                    case Act::Tap:
                        w.tap(s.where);
                        break;
                    case Act::Drag:
                        w.dragAndRelease(s.where);
                        break;
                    case Act::Press:
                        w.press(s.where);
                        w.step();
                        break;
                    case Act::Release:
                        w.release(s.where);
                        w.step();
                        break;
                }
            } else {
                w.step();
            }
        }
    }

    DragonWorld w;
    ew::Camera* cam = nullptr;
    EventSystemManager* relay = nullptr;
    ew::Object* dragon = nullptr;
    ew::Animator* anim = nullptr;
    ew::Object* mouth = nullptr;
    ew::Object* big = nullptr;
    TapToShootScript* shooter = nullptr;
    std::vector<Shot> shots;
};

TEST_F(Launcher, StartTakesTheMainCameraAndItsOwnAnimator) {
    EXPECT_EQ(shooter->cam.get(), cam);
    EXPECT_EQ(shooter->Anim.get(), anim);
    EXPECT_TRUE(shooter->canShoot);
}

TEST_F(Launcher, TapShootsAFireballFromTheMouthAtThePointUnderTheFinger) {
    w.tap();
    ASSERT_EQ(shots.size(), 1u);
    const ew::Transform& ball = shots[0].ball->transform();
    // The mouth is at {0, 10, -10}, so the direction to the origin is {0, -10, 10} normalized,
    // about {0, -0.71, 0.71}.
    EXPECT_NEAR(ew::distance(ball.position(), mouth->transform().position()), 0, 1e-4f);
    // The screen centre is the world origin on the ground; the mouth looks at it.
    const ew::Vec3 expected = ew::normalized(ew::Vec3{0, 0, 0} - mouth->transform().position());
    EXPECT_NEAR(ew::distance(ball.forward(), expected), 0, 1e-4f);
    EXPECT_NEAR(ew::distance(mouth->transform().forward(), expected), 0, 1e-4f);
    // RaycastPos is a point on the camera's ray 10 units from the camera and not the place where
    // the ray meets the ground.
    EXPECT_NEAR(ew::distance(shooter->RaycastPos, ew::Vec3{0, 10, 0}), 0, 1e-3f);
    EXPECT_TRUE(anim->getBool("flyBreatheFire"));
    EXPECT_FALSE(shooter->canShoot);
    EXPECT_FALSE(shooter->canRaycast);
    // The relay never clears its own flags, so the launcher has to do it; a release left set would
    // count as another tap.
    EXPECT_FALSE(relay->isPointerUp);
    EXPECT_FALSE(relay->isPointerDown);
}

// The aim ray passes the dragon's own colliders, on its object or a child, and every trigger.
TEST_F(Launcher, AimsPastTheDragonItselfAndTriggers) {
    for (DragonWorld::InTheWay way : DragonWorld::kInTheWay) {
        SCOPED_TRACE(static_cast<int>(way));
        ew::BoxCollider& box = w.putInTheWay(way, *dragon);
        const std::size_t before = shots.size();
        w.tap();
        ASSERT_EQ(shots.size(), before + 1);
        const ew::Vec3 expected = ew::normalized(ew::Vec3{0, 0, 0} - mouth->transform().position());
        EXPECT_NEAR(ew::distance(mouth->transform().forward(), expected), 0, 1e-4f);
        // Removes this obstacle so that the next round tests its own alone.
        w.engine().destroy(box);
        w.runSeconds(2.1);  // the cool-down
    }
}

struct ScheduleCase {
    const char* name;
    std::vector<Launcher::Timed> schedule;
    std::vector<double> shotTimes;  // s after the start, within two frames and a half
};
void PrintTo(const ScheduleCase& c, std::ostream* os) {
    *os << c.name;
}

class LauncherSchedule : public Launcher, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(LauncherSchedule, ShootsAtTheseTimes) {
    const double start = w.gameTime();
    // Runs past the last expected shot at 4.2 s, so a surplus shot would show up in the count.
    play(GetParam().schedule, 5.0);
    std::vector<double> got;
    for (const Shot& s : shots)
        got.push_back(s.time - start);
    // Stops here on a wrong count, because the loop below uses the same index for both lists.
    ASSERT_EQ(got.size(), GetParam().shotTimes.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], GetParam().shotTimes[i], 2.5 / 60) << "shot " << i;
    }
}

using A = Launcher::Act;
// A tap in the cool-down is remembered and fires when it ends: taps at 0 and 0.5 s give shots at 0
// and 2.0 s. Just one request is kept, so a third tap at 1.0 s adds no shot.
INSTANTIATE_TEST_SUITE_P(
    Taps, LauncherSchedule,
    ::testing::Values(
        ScheduleCase{"OneTap", {{0, A::Tap}}, {0}},
        ScheduleCase{"DragShootsNothing", {{0, A::Drag}}, {}},
        ScheduleCase{"HoldingNeverFires", {{0, A::Press}}, {}},
        ScheduleCase{"ReleaseFires", {{0, A::Press}, {1.0, A::Release}}, {1.0}},
        ScheduleCase{"TapInTheCoolDownFiresWhenItEnds", {{0, A::Tap}, {0.5, A::Tap}}, {0, 2.0}},
        ScheduleCase{"TwoTapsInOneCoolDownGiveOneShot",
                     {{0, A::Tap}, {0.5, A::Tap}, {1.0, A::Tap}},
                     {0, 2.0}},
        ScheduleCase{
            "TapsTwoSecondsApart", {{0, A::Tap}, {2.1, A::Tap}, {4.2, A::Tap}}, {0, 2.1, 4.2}},
        // Without the press clearing the old drag, the later tap counted as a drag.
        ScheduleCase{"DragReleasedInTheCoolDownKeepsTheNextTap",
                     {{0, A::Tap}, {0.5, A::Drag}, {1.0, A::Tap}},
                     {0, 2.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Launcher, TwoTapsInOneCoolDownAimAtTheLaterPoint) {
    w.tap();
    w.runSeconds(0.5);
    w.tap({900, 200});
    w.runSeconds(0.5);
    w.tap({300, 500});
    // The waits add up to 2.2 s after the first tap, just past the cool-down, so the remembered
    // shot has been fired.
    w.runSeconds(1.2);
    ASSERT_EQ(shots.size(), 2u);
    const ew::Vec3 aimed = cam->screenToWorldPoint({300, 500}, 10);
    EXPECT_NEAR(ew::distance(shooter->RaycastPos, aimed), 0, 1e-4f);
    // The second fireball flies toward where that point's ray meets the ground.
    const ew::Vec3 camPos = cam->transform().position();
    // Stretches the ray from the camera until it reaches y = 0. With the camera at height 20 and
    // the aimed point at 10, the factor is 20 / (20 - 10) = 2.
    const ew::Vec3 onGround = camPos + (aimed - camPos) * (camPos.y / (camPos.y - aimed.y));
    const ew::Vec3 expected = ew::normalized(onGround - mouth->transform().position());
    EXPECT_NEAR(ew::distance(shots[1].ball->transform().forward(), expected), 0, 1e-3f);
}

TEST_F(Launcher, DamageIsTheMultiplierTimesTenTruncated) {
    struct Row {
        float multiplier;
        int damage;
    };
    // Truncation, not rounding: 1.99 x 10 = 19.9 gives 19, and 2.39 x 10 = 23.9 gives 23.
    const Row rows[] = {{1.0f, 10}, {1.5f, 15}, {1.99f, 19}, {2.39f, 23}};
    // Also shows that a launcher without a charge ball still shoots.
    shooter->BigFireBall.reset();
    for (const Row& row : rows) {
        shooter->damageMultiplier = row.multiplier;
        const std::size_t before = shots.size();
        w.tap();
        ASSERT_EQ(shots.size(), before + 1) << row.multiplier;
        EXPECT_EQ(fire(before).Damage, row.damage) << row.multiplier;
        // A shot uses up the multiplier, so the next one starts from 1 again.
        EXPECT_EQ(shooter->damageMultiplier, 1.0f);
        w.runSeconds(2.1);
    }
}

TEST_F(Launcher, HoldingChargesAndTheReleaseFiresWithTheMultiplierReached) {
    w.press();
    w.step();
    EXPECT_TRUE(big->activeSelf());
    w.runSeconds(1.0);
    const float reached = shooter->damageMultiplier;
    EXPECT_NEAR(reached, 1.2f, 0.01f);
    // Each charging frame adds 0.2 x dt to the multiplier and 10 % x dt of its size to the ball.
    const double frames = std::round((reached - 1.0) / (0.2 / 60));
    EXPECT_NEAR(big->transform().localScale().x, 0.5 * std::pow(1 + 0.1 / 60, frames), 1e-4);
    w.release();
    w.step();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(fire(0).Damage, static_cast<int>(reached * 10.0f));
    EXPECT_FALSE(big->activeSelf());
    // The shot also returns the charge ball to its starting size, ready for the next charge.
    EXPECT_EQ(big->transform().localScale(), (ew::Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(shooter->damageMultiplier, 1.0f);
}

TEST_F(Launcher, AFullChargeStopsAboveScaleOneAtAbout2_39) {
    w.press();
    w.runSeconds(10);
    EXPECT_GT(big->transform().localScale().x, 1.0f);
    // Growth stops once the scale is above 1, so the overshoot is at most one frame's growth.
    EXPECT_LT(big->transform().localScale().x, 1.0f + 0.1f / 60 + 1e-4f);
    EXPECT_NEAR(shooter->damageMultiplier, 1 + 0.2 * std::log(2.0) / 0.1, 0.01);
    w.release();
    w.step();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(fire(0).Damage, 23);
}

// However the charge display starts, a held finger never charges past the full charge.
TEST_F(Launcher, TheChargeNeverPassesTheFullCharge) {
    const float full = 1 + 0.2f * std::log(2.0f) / 0.1f;
    // A scale of 0 stays 0 however often it is multiplied, and one of 1.0e-6 would need about 138
    // s to reach 1. The multiplier therefore needs a limit of its own: without it, 60 s of holding
    // would give 1 + 0.2 x 60 = 13.
    for (float startScale : {0.0f, 0.5f, 1.0e-6f}) {
        SCOPED_TRACE(startScale);
        big->transform().setLocalScale({startScale, startScale, startScale});
        const std::size_t before = shots.size();
        w.press();
        w.runSeconds(60);
        EXPECT_LE(shooter->damageMultiplier, full);
        EXPECT_NEAR(shooter->damageMultiplier, full, 0.01f);
        w.release();
        w.step();
        ASSERT_EQ(shots.size(), before + 1);
        EXPECT_EQ(fire(before).Damage, 23);
        w.runSeconds(2.1);
    }
}

// Releasing a drag fires nothing, and the launcher clears the drag flag but leaves multiplier and
// ball size alone. The following tap then shoots with the stored charge.
TEST_F(Launcher, ADragKeepsTheChargeForTheNextTap) {
    w.press();
    w.runSeconds(1.0);
    w.moveTo({900, 360});
    w.step();
    ASSERT_TRUE(relay->isDragged);
    const float charged = shooter->damageMultiplier;
    const ew::Vec3 scale = big->transform().localScale();
    w.release({900, 360});
    w.step();
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(relay->isDragged);
    EXPECT_EQ(shooter->damageMultiplier, charged);
    EXPECT_EQ(big->transform().localScale(), scale);
    w.tap();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(fire(0).Damage, static_cast<int>(charged * 10.0f));
}

TEST_F(Launcher, NothingChargesDuringTheCoolDown) {
    w.tap();
    w.press();
    // 1.9 s is still inside the cool-down, so the multiplier must be exactly 1. The later 0.5 s
    // crosses its end, and charging begins without a new press.
    w.runSeconds(1.9);
    EXPECT_EQ(shooter->damageMultiplier, 1.0f);
    EXPECT_FALSE(big->activeSelf());
    w.runSeconds(0.5);  // the cool-down ended while the finger stayed down
    EXPECT_GT(shooter->damageMultiplier, 1.0f);
    EXPECT_TRUE(big->activeSelf());
}

// The cool-down counts game time: five seconds at time scale 0 do not shorten it.
TEST_F(Launcher, APausedGameFreezesTheCoolDown) {
    w.tap();
    w.engine().setTimeScale(0);
    w.runSeconds(5);
    EXPECT_FALSE(shooter->canShoot);
    w.engine().setTimeScale(1);
    w.runSeconds(2.1);
    EXPECT_TRUE(shooter->canShoot);
}

// With nothing under the ray the request stays open in canRaycast, and no cool-down starts because
// nothing was shot. As soon as there is ground again, the next step fires without another tap.
TEST_F(Launcher, ATapOnTheSkyWaitsForARayThatHits) {
    ew::Object* ground = w.engine().findObject("Ground");
    w.engine().destroy(*ground);
    w.step();
    w.tap();
    w.step(5);
    EXPECT_TRUE(shots.empty());
    EXPECT_TRUE(shooter->canRaycast);
    EXPECT_TRUE(shooter->canShoot);
    w.addGround();
    w.step();
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_FALSE(shooter->canRaycast);
}

TEST_F(Launcher, TellsAnActiveTutorialOfTheFirstShotOnly) {
    // The launcher finds the tutorial when it starts: make one that starts after it.
    FakeTutorial& tutorial = w.addTutorial();
    ew::Object& other = w.t.make("Dragon2");
    auto& second = other.addComponent<TapToShootScript>();
    second.ESM = relay;
    // Sharing the prefab puts this launcher's balls into the same shots list.
    second.FireBall = shooter->FireBall;
    second.ShootingPoint = mouth;
    // Both launchers read the same relay, so the first one is switched off to leave the tap to the
    // second.
    shooter->setEnabled(false);
    w.step();
    w.tap();
    EXPECT_EQ(tutorial.tasks, 1);
    EXPECT_EQ(tutorial.switches, 1);
    EXPECT_EQ(tutorial.nextTasks, 0);  // the launcher adds and switches itself
    EXPECT_TRUE(second.Tutorial1);
    w.runSeconds(2.1);
    w.tap();
    EXPECT_EQ(shots.size(), 2u);
    EXPECT_EQ(tutorial.tasks, 1);
    EXPECT_EQ(tutorial.switches, 1);
}

// Tutorial1 records that a tutorial was told, not that a shot was made.
TEST_F(Launcher, WithoutATutorialTheFirstShotLeavesTheFlag) {
    w.tap();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FALSE(shooter->Tutorial1);
}

}  // namespace
}  // namespace game::test

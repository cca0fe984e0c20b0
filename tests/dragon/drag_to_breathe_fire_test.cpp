// The top-down fire breath: the fire button, aiming by drag, the fire meter and its block.
#include <algorithm>
#include <string>

#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonFixture.h"

namespace game::test {
namespace {

// The camera ray through the first screen point meets the ground box and the ray through the
// second misses it, so a drag starts the breath only at the first.
constexpr ew::Vec2 kOnGround{700, 360};
constexpr ew::Vec2 kOnSky{100, 100};

// Builds a camera, a ground box, the event relay and the breath sound once, then a dragon with its
// flame, mouth, button and meter. The tests call ToggleFireButton() directly, move a simulated
// finger and step frames, then read the effect from the flame, the sound and the meter.
class Breath : public ::testing::Test {
  protected:
    void SetUp() override {
        w.addCamera();
        w.addGround({20, 1, 20});
        relay = &w.addRelay();
        sound = &w.addBreathSound();
        build();
    }

    // Can run again within a test: the previous dragon is switched off so that only the new one
    // answers the finger, and the member pointers then refer to the new parts. The script's fields
    // are filled in before the closing step, which gives it its first frame.
    void build() {
        if (dragon != nullptr)
            dragon->setActive(false);
        dragon = &w.t.make("Dragon");
        dragon->transform().setPosition({0, 10, 0});
        mouth = &w.t.make("ShootingPoint", dragon);
        mouth->transform().setPosition({0, 10, -5});
        flame = &w.t.make("DragonFire", dragon);
        // Starts off, so a flame found on later was switched on by the script.
        flame->setActive(false);
        ew::ui::Canvas& canvas = ew::ui::makeCanvas(w.engine(), "Buttons", 1);
        button = &ew::ui::makeElement(canvas.object(), "FireButton")
                      .object()
                      .addComponent<ew::ui::Image>();
        button->raycastTarget = false;
        meter = &ew::ui::makeElement(canvas.object(), "FireMeter")
                     .object()
                     .addComponent<ew::ui::Image>();
        meter->raycastTarget = false;
        breath = &dragon->addComponent<DragToBreatheFireScript>();
        breath->FireButton = button;
        breath->OriginalFire = "FireOff";
        breath->PressedFire = "FireOn";
        breath->ESM = relay;
        breath->ShootingPoint = mouth;
        breath->DragonFire = flame;
        breath->FireMeter = meter;
        w.step();
    }

    // Finger down and dragged to `to`, still held.
    void holdAt(ew::Vec2 to) {
        // Press and move get a frame each. A press alone does not aim, so the breath begins in the
        // second step, and values read after this helper already include that frame.
        w.press();
        w.step();
        w.moveTo(to);
        w.step();
    }

    DragonWorld w;
    EventSystemManager* relay = nullptr;
    ew::AudioSource* sound = nullptr;
    ew::Object* dragon = nullptr;
    ew::Object* mouth = nullptr;
    ew::Object* flame = nullptr;
    ew::ui::Image* button = nullptr;
    ew::ui::Image* meter = nullptr;
    DragToBreatheFireScript* breath = nullptr;
};

TEST_F(Breath, OffTouchesDoNothing) {
    holdAt(kOnGround);
    // A second would empty a full meter if the breath were on, since it drains 1 per second.
    w.runSeconds(1.0);
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_EQ(meter->fillAmount(), 1.0f);
    EXPECT_FALSE(breath->canRaycast);
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(Breath, TheFireButtonSwitchesTheBreathAndItsPicture) {
    breath->ToggleFireButton();
    EXPECT_TRUE(breath->breathFireEnabled);
    EXPECT_EQ(button->sprite, "FireOn");
    breath->ToggleFireButton();
    EXPECT_FALSE(breath->breathFireEnabled);
    EXPECT_EQ(button->sprite, "FireOff");
}

TEST_F(Breath, AHeldDragOverTheGroundBreathesAndDrainsTheMeter) {
    breath->ToggleFireButton();
    holdAt(kOnGround);
    EXPECT_TRUE(flame->activeSelf());
    EXPECT_TRUE(breath->canRaycast);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(w.t.log().contains("in check"));
    // Read after the drag, whose frame may already have drained the meter. From here 30 frames of
    // 1/60 s take 0.5.
    const float start = meter->fillAmount();
    w.step(30);
    EXPECT_NEAR(start - meter->fillAmount(), 0.5f, 1e-3f);
    // The mouth looks at where the finger's ray meets the ground.
    const ew::Vec3 aim = w.engine()
                             .findObject("Main Camera")
                             ->getComponent<ew::Camera>()
                             ->screenToWorldPoint(kOnGround, 10);
    EXPECT_NEAR(ew::distance(breath->RaycastPos, aim), 0, 1e-4f);
    // RaycastPos lies at depth 10 on the finger's ray, and doubling its x and z extends that ray
    // to the ground. This holds for a camera looking down from height 20 over the origin: the
    // point (1, 10, 2) continues to (2, 0, 4). A change to the camera or ground helpers must keep
    // this or adapt the factor.
    const ew::Vec3 onGround{aim.x * 2, 0, aim.z * 2};
    EXPECT_NEAR(ew::distance(mouth->transform().forward(),
                             ew::normalized(onGround - mouth->transform().position())),
                0, 1e-3f);
}

// The aim ray passes the dragon's own colliders, on its object or a child, and every trigger.
TEST_F(Breath, AimsPastTheDragonItselfAndTriggers) {
    breath->ToggleFireButton();
    // Each obstacle is tried alone; the trace prints its enum number when a check fails.
    for (DragonWorld::InTheWay way : DragonWorld::kInTheWay) {
        SCOPED_TRACE(static_cast<int>(way));
        ew::BoxCollider& box = w.putInTheWay(way, *dragon);
        holdAt(kOnGround);
        w.step();
        const ew::Vec3 aim = breath->RaycastPos;
        const ew::Vec3 onGround{aim.x * 2, 0, aim.z * 2};
        EXPECT_NEAR(ew::distance(mouth->transform().forward(),
                                 ew::normalized(onGround - mouth->transform().position())),
                    0, 1e-3f);
        // The finger is lifted and the box destroyed before the next round, so that round starts
        // with a new press and only its own obstacle in the way.
        w.release();
        w.engine().destroy(box);
        w.step();
    }
}

TEST_F(Breath, AHeldPressBeforeAnyDragDoesNotAim) {
    breath->ToggleFireButton();
    w.press();
    w.runSeconds(1.0);
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_EQ(meter->fillAmount(), 1.0f);
}

TEST_F(Breath, OverTheSkyTheMeterStandsStillAndTheFlameKeepsItsState) {
    breath->ToggleFireButton();
    // Half full, so that both a drain and a refill would show; a full meter would hide a refill.
    meter->setFillAmount(0.5f);
    holdAt(kOnSky);
    const float held = meter->fillAmount();
    w.runSeconds(1.0);
    EXPECT_EQ(meter->fillAmount(), held);
    EXPECT_FALSE(flame->activeSelf());
    // Breathing, then dragged onto the sky: the flame stays on and the meter stops.
    w.moveTo(kOnGround);
    w.step(5);
    ASSERT_TRUE(flame->activeSelf());
    w.moveTo(kOnSky);
    w.step();
    // Taken after one frame on the sky, when the drag has already reached the script, so the last
    // breathing frame is not counted against the standstill.
    const float stopped = meter->fillAmount();
    w.runSeconds(0.5);
    EXPECT_EQ(meter->fillAmount(), stopped);
    EXPECT_TRUE(flame->activeSelf());
}

TEST_F(Breath, LiftingTheFingerEndsTheBreathAndRefills) {
    breath->ToggleFireButton();
    holdAt(kOnGround);
    w.runSeconds(0.5);
    w.release(kOnGround);
    w.step();
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_FALSE(sound->isPlaying());
    // Read after the frame that handled the release. The refill runs at the speed of the drain: 15
    // frames give back 0.25, and the two seconds after that are more than enough to reach the cap
    // of 1.
    const float low = meter->fillAmount();
    w.step(15);
    EXPECT_NEAR(meter->fillAmount() - low, 0.25f, 1e-3f);
    w.runSeconds(2);
    EXPECT_EQ(meter->fillAmount(), 1.0f);
}

TEST_F(Breath, AnEmptyMeterBlocksForTheCoolDownAndTheHeldFingerBreathesAgain) {
    breath->ToggleFireButton();
    holdAt(kOnGround);
    double emptyAt = -1;
    float lowest = 1, highest = 0;
    // 300 frames are 5 s, enough for about 1 s of breathing and the 2 s block; the loop normally
    // leaves early, when canShoot returns.
    for (int i = 0; i < 300; ++i) {
        w.step();
        if (emptyAt < 0 && !breath->canShoot) {
            emptyAt = w.gameTime();
            EXPECT_EQ(meter->fillAmount(), 0.01f + 1.0f / 60);  // 0.01, then one frame's refill
            EXPECT_EQ(meter->color, ew::Color::red());
            EXPECT_FALSE(flame->activeSelf());  // although the finger stays down
            EXPECT_FALSE(sound->isPlaying());
            EXPECT_FALSE(breath->canRaycast);
        }
        if (emptyAt >= 0) {
            // Sampled only from the empty frame on, so the bounds below describe the refill and
            // not the breathing before it.
            lowest = std::min(lowest, meter->fillAmount());
            highest = std::max(highest, meter->fillAmount());
        }
        if (emptyAt >= 0 && breath->canShoot)
            break;
    }
    ASSERT_GE(emptyAt, 0);
    // The clock also ran during build() and holdAt(), hence the two frames on top of the second
    // and the tolerance of three.
    EXPECT_NEAR(emptyAt, 1.0 + 2.0 / 60, 3.0 / 60);  // about a second of breathing
    EXPECT_NEAR(w.gameTime() - emptyAt, 2.0, 1.5 / 60);
    EXPECT_GE(lowest, 0.01f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_EQ(meter->fillAmount(), 1.0f);  // refilled during the block
    EXPECT_EQ(meter->color, ew::Color::green());
    // One more frame without a new press is enough, because the finger never left the ground
    // point.
    w.step();
    EXPECT_TRUE(flame->activeSelf());
    EXPECT_LT(meter->fillAmount(), 1.0f);
}

TEST_F(Breath, APausedGameHoldsTheBlock) {
    breath->ToggleFireButton();
    holdAt(kOnGround);
    // Longer than the second a full meter lasts, so the block has been running for about 0.2 s and
    // has some 1.8 s left.
    w.runSeconds(1.2);
    ASSERT_FALSE(breath->canShoot);
    w.engine().setTimeScale(0);
    // A block counted in real time would end within these three seconds. In game time none of it
    // passes, and the 2 s after the pause cover the rest.
    w.runSeconds(3);
    EXPECT_FALSE(breath->canShoot);
    w.engine().setTimeScale(1);
    w.runSeconds(2.0);
    EXPECT_TRUE(breath->canShoot);
}

// Switched off mid-breath, the flame and its sound ran on and the meter never refilled.
TEST_F(Breath, SwitchingOffMidBreathEndsIt) {
    breath->ToggleFireButton();
    holdAt(kOnGround);
    w.runSeconds(0.3);
    ASSERT_TRUE(flame->activeSelf());
    breath->ToggleFireButton();
    // Checked without a step in between: the toggle itself ends the breath and does not leave it
    // to the next frame.
    EXPECT_FALSE(breath->canRaycast);
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_FALSE(sound->isPlaying());
    const float low = meter->fillAmount();
    w.runSeconds(0.2);
    // The finger is still down here, so the refill depends on the breath being off and not on a
    // release.
    EXPECT_GT(meter->fillAmount(), low);
}

// The base SetUp() has already made a dragon without a tutorial; the second build() replaces it.
// The fake tutorial counts the calls that move it on and notes their times.
class BreathTutorial : public Breath {
  protected:
    void SetUp() override {
        Breath::SetUp();
        tutorial = &w.addTutorial();
        build();  // a breath that starts with the tutorial there
    }
    FakeTutorial* tutorial = nullptr;
};

TEST_F(BreathTutorial, TheFirstButtonPressMovesOnOnce) {
    breath->ToggleFireButton();
    breath->ToggleFireButton();
    breath->ToggleFireButton();
    EXPECT_EQ(tutorial->nextTasks, 1);
    EXPECT_TRUE(breath->Tutorial2);
}

TEST_F(BreathTutorial, TheFirstBreathMovesOnFourSecondsLaterFingerDownOrNot) {
    breath->ToggleFireButton();
    ASSERT_EQ(tutorial->nextTasks, 1);
    holdAt(kOnGround);
    // Taken right after the drag frame in which the breath began, as the start of the four
    // seconds.
    const double began = w.gameTime();
    w.runSeconds(0.5);
    w.release(kOnGround);
    w.step();
    holdAt(kOnGround);  // a second breath tells nothing more
    w.release(kOnGround);
    w.runSeconds(4.0);
    // Must hold before index 1 is read below. Entry 0 belongs to the button press, entry 1 to the
    // breath.
    ASSERT_EQ(tutorial->nextTasks, 2);
    EXPECT_NEAR(tutorial->nextTaskTimes[1] - began, 4.0, 1.5 / 60);
    EXPECT_TRUE(breath->Tutorial1);
}

TEST_F(BreathTutorial, ADeactivatedDragonNeverTellsTheFirstBreath) {
    breath->ToggleFireButton();
    holdAt(kOnGround);
    // Halfway through the four-second wait. If the wait ran on while the dragon is off, or resumed
    // afterwards, it would be over by the end of the test: 2 s before plus 3 s after is already 5
    // s.
    w.runSeconds(2.0);
    dragon->setActive(false);
    w.runSeconds(3.0);
    dragon->setActive(true);
    w.runSeconds(3.0);
    EXPECT_EQ(tutorial->nextTasks, 1);  // only the button press
}

}  // namespace
}  // namespace game::test

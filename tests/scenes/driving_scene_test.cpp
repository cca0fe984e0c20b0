/*
 * Runs the car game's real scenes in a headless-style test engine and checks what the player would
 * see or trigger: driving, fuel, pickups, goals, crashes, the dashboard and the menus. The fixture
 * registers systems and scenes, and start() writes the chosen level, loads "Gameplay" and keeps
 * pointers to its GamePlay and car. Tests then place the car, set the gauge or press input by
 * hand, step frames, and read the result back from the components. The chosen level and the stored
 * settings are global, not held by the fixture, so a test that depends on them writes them before
 * it loads a scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "car/CarController.h"
#include "car/GUIController.h"
#include "car/GameConstantLocal.h"
#include "car/GamePlay.h"
#include "car/LevelSelection.h"
#include "car/PetrolRefill.h"
#include "car/fuelController.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/WheelCollider.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIRect.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace game {
namespace {

class DrivingScene : public ::testing::Test {
  protected:
    void SetUp() override {
        addGameSystems(t.engine(), false);
        registerGameScenes(t.engine());
    }
    // Levels count from 1, while the children of Vehicles and LevelManager count from 0, so level
    // 3 is child(2). The level has to be written before the load, because the scene takes it from
    // there.
    void start(int level) {
        GameConstantLocal::Level = level;
        t->scenes().loadSceneNow("Gameplay");
        // One frame runs before the lookup, so tests begin with a scene that has already updated
        // once.
        t.step();
        gp = t->findFirst<GamePlay>();
        ASSERT_NE(gp, nullptr);
        car = gp->Controller.get();
        ASSERT_NE(car, nullptr);
    }
    ew::test::TestEngine t;
    // Both pointers refer to the scene that start() loaded. After another load, look the component
    // up again, as the empty tank test does.
    GamePlay* gp = nullptr;
    CarController* car = nullptr;
};

TEST_F(DrivingScene, ShowsThePickedLevelAndItsCarOnly) {
    start(3);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(gp->Vehicles->child(i).activeSelf(), i == 2) << i;
        EXPECT_EQ(gp->LevelManager->child(i).activeSelf(), i == 2) << i;
    }
    EXPECT_TRUE(car->object().activeInHierarchy());
    EXPECT_EQ(car->axleInfos.size(), 2u);
    // One of the two axles drives at the start, the rear one; the fuel and dashboard tests build
    // on that.
    EXPECT_EQ(car->motorAxleCount, 1);
}

TEST_F(DrivingScene, WheelsFollowTheirColliders) {
    start(1);
    // Sixty frames of 1/60 s give the car a second to settle on its wheels before the ground
    // contact is checked.
    t.step(60);
    for (const AxleInfo& a : car->axleInfos) {
        for (const WheelInfo* w : {&a.leftWheel, &a.rightWheel}) {
            ew::Vec3 p;
            ew::Quat q;
            w->collider->worldPose(p, q);
            EXPECT_LT(ew::distance(w->visual->transform().position(), p), 0.05f);
            EXPECT_TRUE(w->collider->isGrounded());
        }
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(DrivingScene, FuelDrainsByDriveModeAndNotWhilePaused) {
    start(2);
    ew::ui::Image& gauge = *gp->FuelImage;
    // Ten seconds at 0.018 leave about 0.82 of a full tank. The tolerance of 0.005 also absorbs
    // the frame already spent in start().
    t.runSeconds(10);
    // fuelController and the D-mode drain together: 0.018 a second.
    EXPECT_NEAR(gauge.fillAmount(), 1 - 10 * 0.018f, 0.005f);
    gp->HighSpeed();
    EXPECT_TRUE(car->axleInfos[0].motor);
    // Read after the switch, so the faster drain is measured from the actual level: about 0.82
    // falls by 0.28 to 0.54.
    const float h = gauge.fillAmount();
    t.runSeconds(10);
    EXPECT_NEAR(gauge.fillAmount(), h - 10 * 0.028f, 0.005f);
    t->setTimeScale(0);
    const float paused = gauge.fillAmount();
    t.runSeconds(5);
    // Compared as equal rather than near, since even one frame's drain would count as a failure
    // while time stands still.
    EXPECT_FLOAT_EQ(gauge.fillAmount(), paused);
    t->setTimeScale(1);
    gp->HighSpeed();  // back to D: the front axle drives no more, the rear still does
    EXPECT_FALSE(car->axleInfos[0].motor);
    EXPECT_TRUE(car->axleInfos[1].motor);
}

TEST_F(DrivingScene, AnEmptyTankStartsTheSameLevelAgain) {
    start(4);
    // Counted after start(), so its own load is not mistaken for the restart.
    const auto loads = t->scenes().loadCount();
    // At 0.018 a second a frame uses 0.0003, so 0.001 is gone in the fourth frame, well within the
    // ten. Exactly one more load also shows that the empty tank does not restart the level
    // repeatedly.
    gp->FuelImage->setFillAmount(0.001f);
    t.step(10);
    EXPECT_EQ(t->scenes().loadCount(), loads + 1);
    EXPECT_EQ(t->scenes().activeSceneName(), "Gameplay");
    EXPECT_EQ(GameConstantLocal::Level, 4);
    // The restart built a new scene, so the GamePlay is found afresh instead of through gp.
    GamePlay* again = t->findFirst<GamePlay>();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Vehicles->child(3).activeSelf());
    EXPECT_NEAR(again->FuelImage->fillAmount(), 1, 0.01f);
}

TEST_F(DrivingScene, APickupRefillsOnceAndIsGone) {
    start(1);
    ew::Object* layout = &gp->LevelManager->child(0);
    ew::Object* fuel = layout->findChild("Fuel");
    ASSERT_NE(fuel, nullptr);
    ew::Object& can = fuel->child(0);
    gp->FuelImage->setFillAmount(0.3f);
    // Without speed the car stays on the can for the frames in which the contact is noticed.
    car->m_rigidbody->setVelocity({});
    car->transform().setPosition(can.transform().position());
    t.step(3);
    EXPECT_NEAR(gp->FuelImage->fillAmount(), 1, 0.01f);
    EXPECT_FALSE(can.activeSelf());
    gp->FuelImage->setFillAmount(0.3f);
    // The car is still where the can was. Half a second of driving mode D takes the gauge from 0.3
    // to about 0.291, so a second refill would show clearly.
    t.step(30);
    EXPECT_LT(gp->FuelImage->fillAmount(), 0.3f);  // nothing refills it again
}

TEST_F(DrivingScene, TheGoalCompletesOnceAndCountsUpToFour) {
    // Starting at 3 puts the next completion right at the limit: one more makes 4, and anything
    // beyond that would be seen as 5.
    ew::settings().setInt("LevelCompleted", 3);
    start(1);
    ew::Object* goal = gp->LevelManager->child(0).findChild("Goal");
    ASSERT_NE(goal, nullptr);
    car->transform().setPosition(goal->transform().position() + ew::Vec3{0, 1, 0});
    t.step(3);
    EXPECT_TRUE(gp->LevelCompleteScreen->activeSelf());
    EXPECT_EQ(ew::settings().getInt("LevelCompleted", 0), 4);
    // Out and in again, and another completion: the count stays at 4 and fires no more.
    car->transform().setPosition(goal->transform().position() + ew::Vec3{0, 1, 40});
    // Forty units along z is outside the goal, and the frames spent there let the car's exit
    // register before it enters again.
    t.step(3);
    car->transform().setPosition(goal->transform().position() + ew::Vec3{0, 1, 0});
    t.step(3);
    // Called directly, so the limit is also tested without the goal's trigger in between.
    gp->LevelComplete();
    EXPECT_EQ(ew::settings().getInt("LevelCompleted", 0), 4);
}

TEST_F(DrivingScene, TheCheckpointCompletesOncePerPlay) {
    // Starting from 0 keeps the count far from its limit of 4, so a pass counted twice cannot be
    // hidden by it. Three passes through the goal must still give 1.
    ew::settings().setInt("LevelCompleted", 0);
    start(2);
    ew::Object* goal = gp->LevelManager->child(1).findChild("Goal");
    ASSERT_NE(goal, nullptr);
    for (int pass = 0; pass < 3; ++pass) {
        car->transform().setPosition(goal->transform().position() + ew::Vec3{0, 1, 0});
        t.step(3);
        car->transform().setPosition(goal->transform().position() + ew::Vec3{0, 1, 40});
        t.step(3);
    }
    EXPECT_EQ(ew::settings().getInt("LevelCompleted", 0), 1);
}

TEST_F(DrivingScene, HittingACrateFadesOutWithRetryAndBack) {
    start(1);
    ew::Object* crates = gp->LevelManager->child(0).findChild("Crates");
    ASSERT_NE(crates, nullptr);
    ew::Object& crate = crates->child(0);
    const ew::Vec3 c = crate.transform().position();
    const ew::Vec3 dir = crate.transform().forward();
    // Eight units back along the crate's own forward axis, facing it. At a speed of 12 the car
    // arrives after about 0.67 s, which leaves roughly 0.8 s of the 1.5 for the fade to appear.
    car->transform().setPosition(c - dir * 8 + ew::Vec3{0, 0.4f, 0});
    car->transform().setRotation(crate.transform().rotation());
    car->m_rigidbody->setVelocity(dir * 12);
    t.runSeconds(1.5);
    EXPECT_TRUE(gp->fade->activeSelf());
    ew::Object* retry = gp->fade->findChild("RetryButton");
    ew::Object* back = gp->fade->findChild("BackButton");
    ASSERT_NE(retry, nullptr);
    ASSERT_NE(back, nullptr);
    back->getComponent<ew::ui::Button>()->click();
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "CarLevelSelection");
}

TEST_F(DrivingScene, DisplayShowsSpeedGearAndAxleButtons) {
    start(1);
    GUIController* gui = t->findFirst<GUIController>();
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->transaxleButtons.size(), 2u);
    // y counts from the bottom: 720 - 300 - 50 i, so 300 and 350 from the top.
    for (std::size_t i = 0; i < 2; ++i) {
        auto* rect = gui->transaxleButtons[i]->getComponent<ew::ui::UIRect>();
        const ew::Vec2 centre = rect->screenCenter();
        EXPECT_NEAR(centre.x, 100, 0.5f);
        EXPECT_NEAR(centre.y, 300 + 50.0f * static_cast<float>(i), 0.5f);
        EXPECT_FLOAT_EQ(gui->transaxleButtons[i]->transform().localScale().z, 0);
    }
    // A finger on the first button reaches it despite the flat z scale.
    auto* input = ew::InputSystem::of(t.engine());
    const ew::Vec2 at = gui->transaxleButtons[0]->getComponent<ew::ui::UIRect>()->screenCenter();
    // Press and release both come before the next frame, so a tap shorter than one frame has to be
    // noticed too.
    input->pointerDown(3, at);
    input->pointerUp(3, at);
    t.step();
    EXPECT_TRUE(car->axleInfos[0].motor);
    auto* label = gui->transaxleButtons[0]->getComponentInChildren<ew::ui::Text>();
    EXPECT_EQ(label->text, "H");
    // The first axle was switched on by the tap, so this second toggle switches it off while the
    // rear axle keeps driving.
    gui->ToggleAxle(0);
    EXPECT_FALSE(car->axleInfos[0].motor);
    EXPECT_EQ(label->text, "D");
    gui->ToggleAxle(1);  // the last driven axle stays on
    EXPECT_TRUE(car->axleInfos[1].motor);

    struct Case {
        float metresPerSecond;
        bool metric;
        int shown;
    };
    // SetSpeed receives 30 in both cases. In metric it is shown unchanged; in miles it becomes 30
    // x 0.621 = 18.6, which rounds to 19.
    for (const Case c : {Case{10, true, 30}, Case{10, false, 19}}) {
        gui->isMetric = c.metric;
        gui->SetSpeed(c.metresPerSecond * 3);
        EXPECT_EQ(gui->speed, c.shown);
        // SetSpeed is checked through the number alone; the texts are compared after SetMeter has
        // written them.
        gui->SetMeter();
        EXPECT_EQ(gui->speedUI->text, std::to_string(c.shown));
        EXPECT_EQ(gui->unitUI->text, c.metric ? "km/h" : "mph");
    }
    gui->isMetric = true;
    // Halves round to the even neighbour: 12.5 goes down to 12 and 13.5 goes up to 14.
    gui->SetSpeed(12.5f);
    EXPECT_EQ(gui->speed, 12);
    gui->SetSpeed(13.5f);
    EXPECT_EQ(gui->speed, 14);
    // The needle turns back 0.027 degrees per rpm from 225. At 5000 that is 225 - 135 = 90; at
    // 10000 it is 225 - 270 = -45, wrapped to 315.
    const std::pair<float, float> needles[] = {{0, 225}, {5000, 90}, {10000, 315}};
    for (auto [rpm, angle] : needles)
        EXPECT_NEAR(gui->needleAngle(rpm), angle, 1e-3f) << rpm;
    const char* labels[] = {"R", "N", "1"};
    // Gear numbers are offset by the two that come first: 0 is reverse, 1 is neutral and 2 is
    // first gear.
    for (int g : {0, 1, 2}) {
        gui->SetGear(g);
        EXPECT_EQ(gui->gearText, labels[g]);
    }
}

TEST_F(DrivingScene, NeedleFollowsTheEngineGradually) {
    start(1);
    GUIController* gui = t->findFirst<GUIController>();
    ASSERT_NE(gui, nullptr);
    gui->rpm = 0;
    // Both values are set by hand with no frame between them and SetMeter, so the engine cannot
    // change its speed first. The result is 0 + 0.1 x 4000 = 400.
    car->engine.currentRpm = 4000;
    gui->SetMeter();  // one frame of 1/60 s: 10 % of the way
    EXPECT_NEAR(gui->rpm, 4000 * 0.1f, 1);
}

TEST_F(DrivingScene, SelectionHidesCompletedMarkersAndStartsThePickedLevel) {
    // Stored before the scene loads, so the screen opens with it. Two completed levels hide
    // markers 0 and 1 and leave 2 to 4 showing.
    ew::settings().setInt("LevelCompleted", 2);
    t->scenes().loadSceneNow("CarLevelSelection");
    t.step();
    LevelSelection* sel = t->findFirst<LevelSelection>();
    ASSERT_NE(sel, nullptr);
    ASSERT_EQ(sel->LevelComplete.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sel->LevelComplete[i]->object().activeSelf(), i >= 2) << i;
    sel->Select();  // nothing picked: nothing happens
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "CarLevelSelection");
    sel->Level3();
    sel->Select();
    t.step(2);
    EXPECT_EQ(t->scenes().activeSceneName(), "Gameplay");
    EXPECT_EQ(GameConstantLocal::Level, 3);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(DrivingScene, TheMainMenuDriveButtonOpensTheSelection) {
    t->scenes().loadSceneNow("MainMenu");
    t.step();
    ew::Object* drive = t->findObject("DriveButton");
    ASSERT_NE(drive, nullptr);
    // Invokes the listeners directly, so this test depends on neither the button's position nor
    // the pointer.
    drive->getComponent<ew::ui::Button>()->onClick.invoke();
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "CarLevelSelection");
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(DrivingScene, KeysAndPedalsDriveThroughTheSameRelays) {
    start(1);
    auto* input = ew::InputSystem::of(t.engine());
    input->keyDown(ew::Key::W);
    input->keyDown(ew::Key::Left);
    t.step();
    // W and the reverse pedal below drive the same axis, to +1 and -1, and letting go must bring
    // it back to 0.
    EXPECT_FLOAT_EQ(car->inputs.yAxis, 1);
    EXPECT_FLOAT_EQ(car->inputs.xAxis, -1);
    input->keyUp(ew::Key::W);
    input->keyUp(ew::Key::Left);
    t.step();
    EXPECT_FLOAT_EQ(car->inputs.yAxis, 0);
    EXPECT_FLOAT_EQ(car->inputs.xAxis, 0);
    // The reverse pedal, held by a finger, then let go.
    ew::Object* pedal = t->findObject("ReversePedal");
    ASSERT_NE(pedal, nullptr);
    // The position is taken from the layout, so moving the pedal on screen does not break the
    // test.
    const ew::Vec2 at = pedal->getComponent<ew::ui::UIRect>()->screenCenter();
    input->pointerDown(2, at);
    t.step();
    EXPECT_FLOAT_EQ(car->inputs.yAxis, -1);
    input->pointerUp(2, at);
    t.step();
    EXPECT_FLOAT_EQ(car->inputs.yAxis, 0);
}

}  // namespace
}  // namespace game

/*
 * Feeds throttle and steering values to a ControlFeeder and checks that they arrive as held
 * on-screen buttons and, from there, as axis values on the car. The fixture loads the real driving
 * scene, and a feed takes effect over the engine step that follows it. The tests look at both
 * ends, the HoldButton components and the controller's inputs, so a break between them shows.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/ControlFeeder.h"
#include "car/CarController.h"
#include "car/GameConstantLocal.h"
#include "car/GamePlay.h"
#include "game_state/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIRect.h"
#include "scenes/DrivingComponents.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace app {
namespace {

// The driving scene's pedals and steering buttons as the feeder holds them.
class DrivingFeeder : public ::testing::Test {
  protected:
    // Systems and scenes are registered and the level is chosen before the scene loads. Two steps
    // then run before the scene's GamePlay and its controller are looked up.
    void SetUp() override {
        game::addGameSystems(t.engine(), false);
        game::registerGameScenes(t.engine());
        game::GameConstantLocal::Level = 1;
        t->scenes().loadSceneNow(game::scene_names::kDriving);
        t.step(2);
        gamePlay = t->findFirst<game::GamePlay>();
        ASSERT_NE(gamePlay, nullptr);
        ASSERT_TRUE(gamePlay->Controller);
        feeder = std::make_unique<ControlFeeder>(t.engine());
    }
    // The expectations are not fatal, so a missing button is reported by name and then read as not
    // held instead of being dereferenced.
    bool held(const char* button) {
        ew::ui::UIRect* rect = ew::ui::EventSystem::of(t.engine())->findElement(button);
        EXPECT_NE(rect, nullptr) << button;
        const game::HoldButton* b =
            rect != nullptr ? rect->object().getComponent<game::HoldButton>() : nullptr;
        EXPECT_NE(b, nullptr) << button;
        return b != nullptr && b->held();
    }

    // Declared before the feeder, so the engine is destroyed after it.
    ew::test::TestEngine t;
    game::GamePlay* gamePlay = nullptr;
    std::unique_ptr<ControlFeeder> feeder;
};

TEST_F(DrivingFeeder, HoldsOnePedalAndOneSteeringButtonUntilAskedForAnother) {
    // The cases run in order on one feeder, each starting from what the previous one left held.
    // Going from {1, 1} to {-1, -1} must therefore lift the forward pedal and right button as well
    // as press their opposites.
    struct Case {
        DrivingControl control;
        bool forward, reverse, left, right;
        float yAxis, xAxis;  // what the relays wrote to the car
    };
    const Case cases[] = {
        {{1, 0}, true, false, false, false, 1, 0},    {{1, 1}, true, false, false, true, 1, 1},
        {{1, 1}, true, false, false, true, 1, 1},  // asked again: still held, not pressed anew
        {{-1, -1}, false, true, true, false, -1, -1}, {{0, -1}, false, false, true, false, 0, -1},
        {{0, 0}, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "throttle " << c.control.throttle << " steer " << c.control.steer);
        feeder->feed(c.control);
        t.step();
        EXPECT_EQ(held("ForwardPedal"), c.forward);
        EXPECT_EQ(held("ReversePedal"), c.reverse);
        EXPECT_EQ(held("SteerLeft"), c.left);
        EXPECT_EQ(held("SteerRight"), c.right);
        EXPECT_EQ(gamePlay->Controller->inputs.yAxis, c.yAxis);
        EXPECT_EQ(gamePlay->Controller->inputs.xAxis, c.xAxis);
    }
}

TEST_F(DrivingFeeder, ReleaseAllLiftsThePedalAndTheSteering) {
    feeder->feed(DrivingControl{1, -1});
    t.step();
    ASSERT_TRUE(held("ForwardPedal"));
    feeder->releaseAll();
    t.step();
    EXPECT_FALSE(held("ForwardPedal"));
    EXPECT_FALSE(held("SteerLeft"));
    EXPECT_EQ(gamePlay->Controller->inputs.yAxis, 0);
    EXPECT_EQ(gamePlay->Controller->inputs.xAxis, 0);
    // After a release the same control presses again.
    feeder->feed(DrivingControl{1, -1});
    t.step();
    EXPECT_TRUE(held("ForwardPedal"));
    EXPECT_TRUE(held("SteerLeft"));
}

}  // namespace
}  // namespace app

#include <gtest/gtest.h>

#include "combat/PlayerStats.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "platform/core/Engine.h"
#include "scenes/LevelScene.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace game {
namespace {

class LevelScene : public ::testing::Test {
  protected:
    void SetUp() override { ew::test::setUpGame(t); }
    void start(int level) {
        ew::test::startLevel(t, level);
        t.step();
    }
    ew::test::TestEngine t;
};

TEST_F(LevelScene, StartsThePickedLevelInItsTopDownPart) {
    start(4);
    LevelManager* lm = LevelManager::instance();
    ASSERT_NE(lm, nullptr);
    ASSERT_EQ(lm->levels.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lm->levels[i]->activeSelf(), i == 3) << i;
    }
    EXPECT_TRUE(lm->TDObject->activeSelf());
    EXPECT_FALSE(lm->TPSObject->activeSelf());
    EXPECT_EQ(GameConstants::levelPart, 0);
    // Level 4 scales the dragon's 100 health to 300.
    EXPECT_EQ(GameConstants::PlayerMaxHealth, 300);
}

TEST_F(LevelScene, FlightMovesTheDragonAlongThePath) {
    start(1);
    LevelManager* lm = LevelManager::instance();
    ASSERT_NE(lm, nullptr);
    const ew::Vec3 before = lm->TDPlayer->transform().position();
    t.runSeconds(2);
    const ew::Vec3 after = lm->TDPlayer->transform().position();
    EXPECT_GT(ew::distance(before, after), 10.0f);
}

// A left window pauses the level as the pause button does; coming back leaves the pause menu up,
// and a result screen is never covered by it.
TEST_F(LevelScene, LeavingTheWindowPausesAndReturningKeepsThePause) {
    start(1);
    GameHandler* h = GameHandler::instance();
    ASSERT_NE(h, nullptr);
    ew::Object* pause = h->PausePanel.get();
    ASSERT_NE(pause, nullptr);
    ASSERT_FALSE(pause->activeSelf());

    t->notifyBackground();
    t.step();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_EQ(t->time().timeScale, 0.0f);
    t->notifyForeground();
    t.runSeconds(1);
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_EQ(t->time().timeScale, 0.0f);

    // Left again while paused: still paused, not toggled back.
    t->notifyBackground();
    t.step();
    EXPECT_TRUE(pause->activeSelf());

    h->onPauseResume();
    GameConstants::GameOver = true;
    t.step();
    ASSERT_TRUE(h->outcomePendingOrShown());
    t->notifyBackground();
    t.step();
    EXPECT_FALSE(pause->activeSelf()) << "no pause over a finished level";
}

}  // namespace
}  // namespace game

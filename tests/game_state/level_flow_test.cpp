// Leaving, dying and reviving in each part of a level, through the revive offer.
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/GameOverTrigger.h"
#include "game_state/LevelFixture.h"

namespace game {
namespace {

using test::LevelScene;

// Gtest makes a new fixture object for each test, so every test gets its own scene, built for
// level index 1 and one frame old.
class LevelFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The GameConstants values are static and outlive a test. They are reset first because
        // reset() also puts levelIndex back to 0, and the index must be set before build() so that
        // the scene starts on that level.
        GameConstants::reset();
        GameConstants::levelIndex = 1;
        s.build();
        s.t.step();
    }
    // A failed ASSERT inside a helper returns from the helper only. The calling test goes on, so
    // later failures in that test may just follow from this one.
    void toGround() {
        s.level->ChangeMode();
        s.t.step();
        ASSERT_EQ(GameConstants::levelPart, 1);
    }
    // The dragon of the current part dies and the failure screen shows.
    void dieAndWait(PlayerStats& stats) {
        // The damage is far above any health the tests give a dragon, so one call kills. The 2.1
        // seconds cover the wait between the death and the result panel.
        stats.TakeDamage(100000);
        s.t.runSeconds(2.1);
        ASSERT_TRUE(s.resultPanel->activeSelf());
        ASSERT_EQ(s.header->sprite, "GameOver");
    }
    LevelScene s;
};

// Starting the advert grants nothing: the panel stays open and health is unchanged. The revive
// itself belongs to CompleteReward.
TEST_F(LevelFlowTest, ShowRewardedVideoOnlyWritesItsLine) {
    s.rewardPanel->setActive(true);
    s.reward->ShowRewardedVideo();
    EXPECT_TRUE(s.t.log().contains("Reward ad"));
    EXPECT_TRUE(s.rewardPanel->activeSelf());
    EXPECT_EQ(s.tdStats->CurrentHealth, GameConstants::PlayerMaxHealth);
}

TEST_F(LevelFlowTest, ReviveInTheTopDownPartContinuesTheFlight) {
    s.level->CurrentCoinsCollected = 4;
    s.t.runSeconds(0.5);
    dieAndWait(*s.tdStats);
    EXPECT_TRUE(s.follower->isPaused());
    // Taken by value, so it keeps the place of death while the dragon moves on later.
    const ew::Vec3 fellAt = s.tdDragon->transform().position();
    s.rewardPanel->setActive(true);

    s.reward->CompleteReward();
    EXPECT_TRUE(s.t.log().contains("Complete Reward Complete"));
    EXPECT_EQ(s.tdStats->CurrentHealth, GameConstants::PlayerMaxHealth);
    EXPECT_EQ(s.healthBar->transform().localScale().x, 1.0f);
    EXPECT_FALSE(s.resultPanel->activeSelf());
    EXPECT_FALSE(s.rewardPanel->activeSelf());
    EXPECT_EQ(s.BG().clip, s.sounds->BackGroundMusic);
    // The clip shows what is assigned and this list what is audible. Exactly one entry means the
    // failure music has stopped and does not play under the level music.
    EXPECT_EQ(LevelScene::sounding(s.BG()), (std::vector<std::string>{"BackGroundMusic"}));
    EXPECT_EQ(s.level->CurrentCoinsCollected, 4) << "coins before the death still count";
    EXPECT_FALSE(s.follower->isPaused());
    // No frame has run since the revive, so the position must still match exactly. The check after
    // 0.2 seconds then shows that the flight has resumed.
    EXPECT_EQ(s.tdDragon->transform().position(), fellAt) << "from the point of death";
    s.t.runSeconds(0.2);
    EXPECT_NE(s.tdDragon->transform().position(), fellAt);
    EXPECT_EQ(s.t->timeScale(), 1.0f);
}

TEST_F(LevelFlowTest, ReviveInTheGroundPartLeavesTheDragonWhereItFell) {
    toGround();
    s.groundDragon->transform().setPosition({130, 0, 80});
    dieAndWait(*s.groundStats);
    s.reward->CompleteReward();
    EXPECT_EQ(s.groundStats->CurrentHealth, GameConstants::PlayerMaxHealth);
    EXPECT_EQ(s.groundDragon->transform().position(), ew::Vec3(130, 0, 80));
    EXPECT_FALSE(s.resultPanel->activeSelf());
}

// Revived inside the game-over zone, the dragon would stand in it for good.
TEST_F(LevelFlowTest, ReviveAfterTheGameOverZoneStartsAtTheGroundStartPoint) {
    toGround();
    auto& zone = s.t.make("GameOverZone", s.levelObjects[1]).addComponent<GameOverTrigger>();
    s.groundDragon->transform().setPosition({130, -20, 80});
    // The zone ends the play without a deadly hit, so dieAndWait does not fit here and the wait is
    // written out. Unlike a death by damage, this one moves the dragon on revival.
    zone.onTriggerEnter(s.colliderOn(*s.groundDragon));
    s.t.runSeconds(2.1);
    ASSERT_TRUE(s.resultPanel->activeSelf());
    s.reward->CompleteReward();
    EXPECT_EQ(s.groundDragon->transform().position(), s.startPoints[1]->transform().position());

    // A later death elsewhere revives in place again.
    s.groundDragon->transform().setPosition({140, 0, 90});
    dieAndWait(*s.groundStats);
    s.reward->CompleteReward();
    EXPECT_EQ(s.groundDragon->transform().position(), ew::Vec3(140, 0, 90));
}

TEST_F(LevelFlowTest, ARevivedDragonCanDieAgainAndBeRevivedAgain) {
    for (int death = 1; death <= 3; ++death) {
        dieAndWait(*s.tdStats);
        EXPECT_EQ(GameConstants::MenuPanelNo, 0);
        s.reward->CompleteReward();
        // Checked before another frame runs, so CompleteReward itself must have cleared the
        // outcome. If it stayed at failed, the next death could not be told from the last one.
        EXPECT_EQ(s.handler->outcome(), GameHandler::Outcome::None) << death;
        s.t.step();
    }
    // Back in play: the level can still be completed after the revives.
    s.t.settings().setInt("unlockedlevels", 2);
    GameConstants::LevelComplete = true;
    s.t.runSeconds(2.1);
    EXPECT_EQ(s.header->sprite, "LevelComplete");
    EXPECT_EQ(s.t.settings().getInt("unlockedlevels"), 3);
}

TEST_F(LevelFlowTest, AReviveDuringTheWaitShowsNoResultScreen) {
    s.tdStats->TakeDamage(100000);
    s.t.runSeconds(1);
    s.reward->CompleteReward();
    // The check comes 3 seconds after the death, past the 2.1 seconds in which an unrevived death
    // has shown its panel. A wait that the revive failed to cancel would have opened it by now.
    s.t.runSeconds(2);
    EXPECT_FALSE(s.resultPanel->activeSelf());
    EXPECT_EQ(s.BG().clip, s.sounds->BackGroundMusic);
}

// A plain TEST, as each pass of the loop needs its own scene and the saved coins are set before
// build().
TEST(LevelFlow, LeavingInEachPart) {
    for (bool ground : {false, true}) {
        GameConstants::reset();
        LevelScene scene;
        scene.t.settings().setInt("coins", 100);
        scene.build();
        scene.t.step();
        if (ground) {
            scene.level->ChangeMode();
            scene.t.step();
        }
        scene.level->CurrentCoinsCollected = 12;
        scene.level->LeaveGame();
        scene.t.runSeconds(2.1);
        EXPECT_TRUE(scene.resultPanel->activeSelf()) << ground;
        EXPECT_EQ(scene.header->sprite, "GameOver") << ground;
        EXPECT_EQ(scene.t.settings().getInt("coins"), 112) << ground;
        // The default of 1 makes this hold whether the key was never written or still says 1.
        EXPECT_EQ(scene.t.settings().getInt("unlockedlevels", 1), 1) << "leaving unlocks nothing";
        // The play has already ended, so a second press must add nothing: 100 + 12 stays 112 and
        // does not become 124.
        scene.level->LeaveGame();
        scene.t.step();
        EXPECT_EQ(scene.t.settings().getInt("coins"), 112) << ground;
    }
}

// Coins banked by leaving are not banked again when a revived play is completed later.
TEST_F(LevelFlowTest, EveryCoinIsBankedOnce) {
    s.t.settings().setInt("coins", 0);
    toGround();
    s.level->CurrentCoinsCollected = 12;
    s.level->LeaveGame();
    s.t.runSeconds(2.1);
    ASSERT_EQ(s.t.settings().getInt("coins"), 12);
    s.reward->CompleteReward();
    s.level->CurrentCoinsCollected += 3;
    GameConstants::LevelComplete = true;
    s.t.runSeconds(2.1);
    EXPECT_EQ(s.header->sprite, "LevelComplete");
    // 12 banked on leaving plus 3 collected after the revive. Banking the first 12 again would
    // give 27.
    EXPECT_EQ(s.t.settings().getInt("coins"), 15);
}

TEST_F(LevelFlowTest, WithoutALevelControllerTheRewardStillClosesThePanels) {
    // The object is gone only once a frame has ended, so a step is needed before instance() reads
    // null.
    s.t->destroy(s.level->object());  // no level controller in the scene
    s.t.step();
    ASSERT_EQ(LevelManager::instance(), nullptr);
    s.resultPanel->setActive(true);
    s.rewardPanel->setActive(true);
    s.reward->CompleteReward();
    EXPECT_FALSE(s.resultPanel->activeSelf());
    EXPECT_FALSE(s.rewardPanel->activeSelf());
    EXPECT_EQ(s.BG().clip, s.sounds->BackGroundMusic);
}

}  // namespace
}  // namespace game

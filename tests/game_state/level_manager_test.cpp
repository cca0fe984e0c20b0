/*
 * Checks how the level controller sets up the picked level, hands play from the flight to the
 * ground part and ends it when the player leaves. GameConstants carries the chosen index in and
 * the current part and outcome signals out, so it is reset before each scene is built. ChangeMode
 * swaps the active objects, places the ground dragon and passes the health on. LeaveGame banks
 * coins and signals a failure, which the outcome handler turns into a result screen about two
 * seconds later. Table tests build a fresh scene for each row, so no row depends on the one
 * before.
 */
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/LevelFixture.h"
#include "platform/math/Quat.h"

namespace game {
namespace {

using test::kLevels;
using test::LevelScene;

// Holds no scene, unlike LevelFlowTest: the tests choose the level index, player level or start
// order first, and build() must come after those choices.
class LevelManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { GameConstants::reset(); }
};

TEST_F(LevelManagerTest, StartShowsThePickedLevelInItsTopDownPart) {
    for (int index = 0; index < kLevels; ++index) {
        GameConstants::levelIndex = index;
        LevelScene s;
        s.build();
        EXPECT_EQ(s.level->levelIndex, index);
        ASSERT_EQ(s.level->levels.size(), static_cast<std::size_t>(kLevels));
        // Exactly one level object may be active. Checking all children also catches a level left
        // on from the scene's setup.
        for (int i = 0; i < kLevels; ++i) {
            EXPECT_EQ(s.levelObjects[static_cast<std::size_t>(i)]->activeSelf(), i == index)
                << "level " << index << " child " << i;
        }
        EXPECT_EQ(s.follower->path(), s.paths[static_cast<std::size_t>(index)]);
        ASSERT_EQ(s.level->paths.size(), static_cast<std::size_t>(kLevels));
        // Assigned at the start although it is first needed later, when ChangeMode moves the
        // ground dragon to this point.
        EXPECT_EQ(s.level->PlayerPositionTP.get(), s.startPoints[static_cast<std::size_t>(index)]);
        EXPECT_TRUE(s.td->activeSelf());
        EXPECT_TRUE(s.tdControls->activeSelf());
        EXPECT_FALSE(s.tps->activeSelf());
        EXPECT_FALSE(s.tpsControl->activeSelf());
        EXPECT_EQ(s.level->TDPlayer.get(), s.tdDragon);
        EXPECT_EQ(s.level->TPSPlayer.get(), s.groundDragon);
        EXPECT_EQ(s.level->TPSCamera.get(), s.tpsCamera);
        EXPECT_EQ(s.level->anim.get(), s.groundAnim);
        EXPECT_EQ(s.level->CurrentCoinsCollected, 0);
        EXPECT_EQ(GameConstants::levelPart, 0);
    }
}

TEST_F(LevelManagerTest, TheTopDownDragonFliesThePickedPath) {
    GameConstants::levelIndex = 3;
    LevelScene s;
    s.build();
    s.t.runSeconds(0.5);
    const ew::Vec3 p = s.tdDragon->transform().position();
    EXPECT_FLOAT_EQ(p.x, 300.0f);  // path 4 runs along x = 300
    EXPECT_GT(p.z, 0.0f);
}

TEST_F(LevelManagerTest, ALevelWithoutAGroundStartPointBreaksNothing) {
    LevelScene s;
    s.build();
    // Cleared after build(), because the controller fills it in while the scene is being built.
    s.level->PlayerPositionTP = nullptr;
    const ew::Vec3 before = s.groundDragon->transform().position();
    s.level->ChangeMode();  // no start point: the dragon stays where it is
    EXPECT_EQ(GameConstants::levelPart, 1);
    EXPECT_EQ(s.groundDragon->transform().position(), before);
}

TEST_F(LevelManagerTest, CountersOnTheLevelDisplay) {
    LevelScene s;
    // Saved before build(), so the keeper loads 0 and the display has a known first value.
    s.t.settings().setInt("currentXP", 0);
    s.build();
    EXPECT_EQ(s.xpText->text, "0") << "shown at start";
    // Setting the counter does not change the text by itself; UpdateCoins copies it to the
    // display. The experience works the same way, with the value read from the keeper.
    s.level->CurrentCoinsCollected = 12;
    s.level->UpdateCoins();
    EXPECT_EQ(s.coinText->text, "12");
    s.keeper->currentXP = 345;
    s.level->UpdateXP();
    EXPECT_EQ(s.xpText->text, "345");
}

TEST_F(LevelManagerTest, WithoutAKeeperTheExperienceDisplayStays) {
    LevelScene s;
    // Must be set before build(), which decides there whether to make the keeper.
    s.withKeeper = false;
    s.build();
    EXPECT_EQ(s.xpText->text, "");
    // A marker text is needed: with an empty string, a display that was left alone could not be
    // told from one that was cleared.
    s.xpText->text = "untouched";
    s.level->UpdateXP();
    EXPECT_EQ(s.xpText->text, "untouched");
}

TEST_F(LevelManagerTest, ChangeModeCarriesTheHealthOver) {
    struct Row {
        int playerLevel;
        int damage;
        int expectedHealth;
        int expectedMax;
    } rows[] = {
        {1, 110, 40, 150},  // 100 grows to 150 at level 1
        {2, 50, 150, 200},  // scaled once only: not scaled again when the ground dragon wakes
    };
    // Row one: the maximum is 150, and 150 - 110 leaves 40. The damage is more than the unscaled
    // 100, so the dragon survives only if the scaling came first. Row two: 200 - 50 leaves 150.
    for (const Row& row : rows) {
        GameConstants::reset();
        GameConstants::levelIndex = 2;
        LevelScene s;
        s.playerLevel = row.playerLevel;
        s.build();
        s.t.step();
        ASSERT_EQ(GameConstants::PlayerMaxHealth, row.expectedMax);
        s.tdStats->TakeDamage(row.damage);
        s.level->ChangeMode();
        EXPECT_EQ(GameConstants::levelPart, 1);
        EXPECT_TRUE(s.tps->activeSelf());
        EXPECT_TRUE(s.tpsControl->activeSelf());
        EXPECT_FALSE(s.td->activeSelf());
        EXPECT_FALSE(s.tdControls->activeSelf());
        // Read before any frame runs, so ChangeMode must have set the health itself. The same
        // check after the step shows that the ground dragon's first frame does not overwrite it.
        EXPECT_EQ(s.groundStats->CurrentHealth, row.expectedHealth);
        const ew::Vec3 at = s.groundDragon->transform().position();
        EXPECT_EQ(at, s.startPoints[2]->transform().position());
        s.t.step();
        EXPECT_EQ(GameConstants::PlayerMaxHealth, row.expectedMax) << "the ground dragon keeps it";
        EXPECT_EQ(s.groundStats->CurrentHealth, row.expectedHealth);
    }
}

// Leaving banks the level's coins and ends the play as not completed, once, and only for a
// living dragon of the part being played.
// A level index with no level behind it plays the first level instead of an empty scene.
TEST_F(LevelManagerTest, ALevelIndexWithoutALevelFallsBackToTheFirst) {
    // 5 and 9 lie past the last level and -1 lies before the first, so both ends of the range
    // check are covered.
    for (int index : {5, 9, -1}) {
        GameConstants::reset();
        GameConstants::levelIndex = index;
        LevelScene s;
        s.build();
        EXPECT_EQ(s.level->levelIndex, 0) << index;
        // The fallback must correct the static index as well as the controller's field. If only
        // one changed, the level shown and the level whose outcome is recorded would differ.
        EXPECT_EQ(GameConstants::levelIndex, 0) << index << ": the outcome watcher agrees";
        for (int i = 0; i < kLevels; ++i) {
            EXPECT_EQ(s.levelObjects[static_cast<std::size_t>(i)]->activeSelf(), i == 0)
                << index << " child " << i;
        }
        EXPECT_EQ(s.follower->path(), s.paths[0]) << index;
        EXPECT_EQ(s.level->PlayerPositionTP.get(), s.startPoints[0]) << index;
        EXPECT_TRUE(s.t.log().contains(ew::LogLevel::Warning,
                                       "LevelManager: level index " + std::to_string(index) +
                                           " has no level; playing level index 0"))
            << index;
    }
}

// Whichever dragon starts first, the level begins in its flight: a death there is revived on
// the top-down dragon and the flight goes on.
TEST_F(LevelManagerTest, TheFlightIsTheCurrentPartWhateverStartsFirst) {
    for (bool partsFirst : {false, true}) {
        GameConstants::reset();
        LevelScene s;
        // Changes the order in which the dragons and the controller are created, so the start code
        // of either may run first. The part must come out as 0 both ways.
        s.partsBeforeController = partsFirst;
        s.build();
        EXPECT_FALSE(s.tps->activeSelf()) << partsFirst;
        EXPECT_EQ(GameConstants::levelPart, 0) << partsFirst;
        s.t.runSeconds(0.5);
        s.tdStats->TakeDamage(100000);
        s.t.runSeconds(2.1);
        ASSERT_TRUE(s.resultPanel->activeSelf()) << partsFirst;
        s.reward->CompleteReward();
        // Full health here and a running path below show that the revive reached the top-down
        // dragon and not the ground one.
        EXPECT_EQ(s.tdStats->CurrentHealth, GameConstants::PlayerMaxHealth) << partsFirst;
        EXPECT_FALSE(s.follower->isPaused()) << partsFirst << ": the flight goes on";
        EXPECT_EQ(s.handler->outcome(), GameHandler::Outcome::None) << partsFirst;
    }
}

TEST_F(LevelManagerTest, LeaveGame) {
    // The state each row is put into before the leave button is pressed.
    enum class Before {
        Nothing,
        GroundPart,
        GroundDead,
        TopDownDead,
        GroundUnsetInTopDown,
        Completed,
        SignalRaised
    };
    // A row gives the state, the number of presses, whether leaving is accepted, and the saved
    // coins right after the last press. Banking gives 30 + 12 = 42 and a refusal leaves 30. The
    // completed row also ends at 42 although leaving is refused, because the completion has banked
    // the 12 already; 54 would mean they were banked twice.
    struct Row {
        const char* what;
        Before before;
        int presses;
        bool leaves;
        int coinsAfter;  // from 30, with 12 collected
    } rows[] = {
        {"ground part", Before::GroundPart, 1, true, 42},
        {"top-down part", Before::Nothing, 1, true, 42},
        {"three presses bank once", Before::GroundPart, 3, true, 42},
        {"dead ground dragon", Before::GroundDead, 1, false, 30},
        // The top-down dragon is the one being played: a dead one cannot leave although the
        // ground dragon, not yet in play, has full health.
        {"dead top-down dragon", Before::TopDownDead, 1, false, 30},
        // ... and a ground dragon whose health the mode change has not yet set does not stop it.
        {"top-down part, ground health unset", Before::GroundUnsetInTopDown, 1, true, 42},
        {"after a completion", Before::Completed, 1, false, 42},
        {"signal raised this frame", Before::SignalRaised, 1, false, 30},
    };
    for (const Row& row : rows) {
        GameConstants::reset();
        LevelScene s;
        s.t.settings().setInt("coins", 30);
        s.build();
        s.level->CurrentCoinsCollected = 12;
        switch (row.before) {
            case Before::Nothing:
                break;
            case Before::GroundPart:
                s.level->ChangeMode();
                s.t.step();
                break;
            case Before::GroundDead:
                s.level->ChangeMode();
                s.t.step();
                s.groundStats->TakeDamage(1000);
                s.t.step();
                break;
            case Before::TopDownDead:
                s.tdStats->TakeDamage(1000);
                s.t.step();
                break;
            case Before::GroundUnsetInTopDown:
                // The mode is still top-down, so this zero must be ignored. It stands for a ground
                // dragon that has not been given its health yet.
                s.groundStats->CurrentHealth = 0;
                break;
            case Before::Completed:
                s.level->ChangeMode();
                GameConstants::LevelComplete = true;
                // This step lets the handler take up the signal and bank the coins, so the leave
                // meets a finished play.
                s.t.step();
                break;
            case Before::SignalRaised:
                s.level->ChangeMode();
                s.t.step();
                // No step follows, on purpose: the signal is up but the handler has not seen it.
                // Leaving now must not turn the completion into a failure.
                GameConstants::LevelComplete = true;
                break;
        }
        // In the rows with a dead dragon the flag may already be up, so a refused leave is
        // compared with this earlier value and not with false.
        const bool gameOverBefore = GameConstants::GameOver;
        for (int i = 0; i < row.presses; ++i) {
            s.level->LeaveGame();
            // Frames run between presses but not after the last one, so the checks below see the
            // state that press left behind.
            if (i + 1 < row.presses)
                s.t.step();
        }
        EXPECT_EQ(s.level->flyUp, row.leaves) << row.what;
        EXPECT_EQ(s.t.settings().getInt("coins"), row.coinsAfter) << row.what;
        if (row.leaves) {
            // After a single press the signal is still raised. After three presses frames have
            // passed and the handler may have turned it into the Failed outcome, so either form
            // counts.
            EXPECT_TRUE(GameConstants::GameOver ||
                        s.handler->outcome() == GameHandler::Outcome::Failed)
                << row.what;
            // Leaving drops the follow target, so the view does not chase the dragon as it flies
            // off. A refused leave keeps the ground dragon as target.
            EXPECT_EQ(s.follow->target(), nullptr) << row.what;
            EXPECT_TRUE(s.groundAnim->getBool("leave")) << row.what;
        } else {
            EXPECT_EQ(GameConstants::GameOver, gameOverBefore) << row.what;
            EXPECT_EQ(s.follow->target(), s.groundDragon) << row.what;
            EXPECT_FALSE(s.groundAnim->getBool("leave")) << row.what;
        }
        s.t.runSeconds(2.5);
        // For the raised signal this shows that the refused leave did no harm: the completion
        // still goes through once frames run.
        if (row.before == Before::Completed || row.before == Before::SignalRaised) {
            EXPECT_EQ(s.header->sprite, "LevelComplete") << row.what;
        } else if (row.leaves) {
            EXPECT_EQ(s.header->sprite, "GameOver") << row.what;
            EXPECT_EQ(GameConstants::MenuPanelNo, 0) << row.what;
        }
    }
}

TEST_F(LevelManagerTest, LeavingFliesTheGroundDragonUpAndForward) {
    LevelScene s;
    s.build();
    s.level->ChangeMode();
    s.t.step();
    // Turned by 90 degrees so that flying along the dragon's own forward can be told from flying
    // along the world's z axis.
    s.groundDragon->transform().setRotation(ew::Quat::euler({0, 90, 0}));  // forward is +x
    s.groundDragon->transform().setPosition({0, 0, 0});
    s.level->LeaveGame();
    // Sixty frames of 1/60 s make one second, so the positions below read as speeds: 4 units per
    // second forward and 12 up.
    s.t.step(60, 1.0f / 60.0f);
    const ew::Vec3 p = s.groundDragon->transform().position();
    EXPECT_NEAR(p.x, 4.0f, 1e-3f);
    EXPECT_NEAR(p.y, 12.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    s.t.runSeconds(3);
    // Four seconds in all at 12 units per second give about 48, so 40 leaves some room while still
    // failing if the climb ended early.
    EXPECT_GT(s.groundDragon->transform().position().y, 40.0f) << "it never stops by itself";
}

}  // namespace
}  // namespace game

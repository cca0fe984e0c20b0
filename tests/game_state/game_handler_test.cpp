#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelFixture.h"
#include "game_state/PickGemScript.h"
#include "platform/services/AppInfo.h"
#include "platform/services/ScratchDir.h"
#include "platform/services/WebOpener.h"
#include "platform/store/RawDb.h"

namespace game {
namespace {

using test::LevelScene;

class GameHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override { GameConstants::reset(); }
};

void complete(LevelScene& s, int coins = 0) {
    s.level->CurrentCoinsCollected = coins;
    GameConstants::LevelComplete = true;
    s.t.step();
}

TEST_F(GameHandlerTest, StartSetsNormalSpeed) {
    LevelScene s;
    s.t->setTimeScale(0);  // as left by a pause before a restart
    s.build();
    EXPECT_EQ(s.t->timeScale(), 1.0f);
    EXPECT_FALSE(s.resultPanel->activeSelf());
}

TEST_F(GameHandlerTest, DeathShowsTheFailureScreenTwoRealSecondsLaterEvenWhilePaused) {
    LevelScene s;
    s.build();
    s.tdStats->TakeDamage(1000);
    s.t.step();  // the watcher acts on the signal
    EXPECT_FALSE(GameConstants::GameOver) << "cleared when acted on";
    EXPECT_EQ(s.BG().clip, s.sounds->LevelFail);
    s.handler->onPause();
    ASSERT_EQ(s.t->timeScale(), 0.0f);
    s.t.runSeconds(1.9);
    EXPECT_FALSE(s.resultPanel->activeSelf());
    s.t.runSeconds(0.2);
    EXPECT_TRUE(s.resultPanel->activeSelf());
    EXPECT_EQ(s.header->sprite, "GameOver");
    EXPECT_EQ(s.levelButton->sprite, "Leave");
    EXPECT_EQ(GameConstants::MenuPanelNo, 0);
}

TEST_F(GameHandlerTest, CompletionShowsTheCompletionScreenAfterTwoSeconds) {
    LevelScene s;
    s.build();
    GameConstants::MenuPanelNo = 0;
    complete(s);
    EXPECT_FALSE(GameConstants::LevelComplete);
    EXPECT_EQ(s.BG().clip, s.sounds->LevelComp);
    s.t.runSeconds(1.95);
    EXPECT_FALSE(s.resultPanel->activeSelf());
    s.t.runSeconds(0.1);
    EXPECT_TRUE(s.resultPanel->activeSelf());
    EXPECT_EQ(s.header->sprite, "LevelComplete");
    EXPECT_EQ(s.levelButton->sprite, "NextQuest");
    EXPECT_EQ(GameConstants::MenuPanelNo, 1);
    EXPECT_TRUE(s.levelButton->object().activeSelf());
}

TEST_F(GameHandlerTest, TheLastLevelHidesTheLevelButton) {
    for (int index : {3, 4}) {
        GameConstants::reset();
        LevelScene scene;
        GameConstants::levelIndex = index;
        scene.build();
        GameConstants::LevelComplete = true;
        scene.t.runSeconds(2.1);
        ASSERT_TRUE(scene.resultPanel->activeSelf());
        EXPECT_EQ(scene.levelButton->object().activeSelf(), index < 4) << "level index " << index;
    }
}

TEST_F(GameHandlerTest, UnlockRule) {
    struct Row {
        int levelIndex;
        int stored;  // -1: no key yet
        int expected;
    } rows[] = {
        {2, 3, 4},   // the highest unlocked level unlocks the next
        {2, 4, 4},   // a replay unlocks nothing
        {0, -1, 2},  // no key reads as 1
        {1, 5, 5},  {4, 5, 6},
    };
    for (const Row& row : rows) {
        GameConstants::reset();
        LevelScene scene;
        if (row.stored >= 0)
            scene.t.settings().setInt("unlockedlevels", row.stored);
        GameConstants::levelIndex = row.levelIndex;
        scene.build();
        GameConstants::LevelComplete = true;
        scene.t.step();
        EXPECT_EQ(scene.t.settings().getInt("unlockedlevels", -1), row.expected)
            << "index " << row.levelIndex << " stored " << row.stored;
    }
}

TEST_F(GameHandlerTest, CoinsAreBankedOnCompletionOnly) {
    for (bool completed : {false, true}) {
        GameConstants::reset();
        LevelScene s;
        s.t.settings().setInt("coins", 30);
        s.build();
        s.level->CurrentCoinsCollected = 12;
        if (completed) {
            GameConstants::LevelComplete = true;
        } else {
            s.tdStats->TakeDamage(1000);
        }
        s.t.step();
        EXPECT_EQ(s.t.settings().getInt("coins"), completed ? 42 : 30) << completed;
        s.t.runSeconds(2.5);
        EXPECT_TRUE(s.resultPanel->activeSelf());
        EXPECT_EQ(s.t.settings().getInt("coins"), completed ? 42 : 30) << "once only";
    }
}

TEST_F(GameHandlerTest, ExperienceIsSavedAtEveryLevelEnd) {
    for (bool completed : {false, true}) {
        GameConstants::reset();
        LevelScene scene;
        scene.playerLevel = 3;
        scene.build();
        scene.keeper->currentXP = 77;
        if (completed) {
            GameConstants::LevelComplete = true;
        } else {
            GameConstants::GameOver = true;
        }
        scene.t.step();
        EXPECT_EQ(scene.t.settings().getInt("XP", -1), 77) << completed;
        EXPECT_EQ(scene.t.settings().getInt("currentXP", -1), 77);
        EXPECT_EQ(scene.t.settings().getInt("currentLevel", -1), 3);
    }
}

// The rewards are written in the frame the watcher acts, not after the wait: leaving for the
// menu during the two seconds keeps the completed level.
TEST_F(GameHandlerTest, ProgressSurvivesLeavingDuringTheWait) {
    LevelScene s;
    s.t->scenes().registerScene("MainMenu", 1, [](ew::Engine&) {});
    GameConstants::levelIndex = 1;
    s.build();
    s.t.settings().setInt("unlockedlevels", 2);
    s.t.settings().setInt("coins", 5);
    s.keeper->currentXP = 40;
    complete(s, 12);
    s.t.runSeconds(0.5);
    s.handler->onPause();
    s.handler->onPauseMainMenu();
    s.t.step();  // the menu scene load happens at the end of the frame
    ASSERT_EQ(s.t->scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(GameHandler::instance(), nullptr);
    EXPECT_EQ(s.t.settings().getInt("unlockedlevels"), 3);
    EXPECT_EQ(s.t.settings().getInt("coins"), 17);
    EXPECT_EQ(s.t.settings().getInt("XP"), 40);
    EXPECT_EQ(s.t.settings().getInt("XP"), s.t.settings().getInt("currentXP"));
}

// Everything one level end saves reaches the file in one commit, so a process killed at any
// moment keeps the whole outcome or none of it.
TEST_F(GameHandlerTest, ALevelEndIsOneCommit) {
    enum class End { Completed, Died, Left };
    struct Row {
        const char* what;
        End end;
        int coins;     // from 30, with 12 collected
        int unlocked;  // from 2, at level index 1
    } rows[] = {
        {"completed", End::Completed, 42, 3},
        {"died", End::Died, 30, 2},
        {"left", End::Left, 42, 2},
    };
    for (const Row& row : rows) {
        GameConstants::reset();
        GameConstants::levelIndex = 1;
        ew::test::ScratchDir dir;
        auto file = ew::SettingsStore::open(dir.path());
        LevelScene s;
        ew::ScopedSettings useFile(*file);
        file->setInt("coins", 30);
        file->setInt("unlockedlevels", 2);
        s.playerLevel = 2;
        s.build();
        s.level->CurrentCoinsCollected = 12;
        s.keeper->currentXP = 77;
        file->flush();
        ASSERT_EQ(ew::test::walCommits(file->filePath()), 0);

        switch (row.end) {
            case End::Completed:
                GameConstants::LevelComplete = true;
                s.t.step();
                break;
            case End::Died:
                s.tdStats->TakeDamage(1000);
                s.t.step();
                break;
            case End::Left:
                s.level->LeaveGame();  // the leave saves the whole outcome itself
                break;
        }
        EXPECT_EQ(ew::test::walCommits(file->filePath()), 1) << row.what;
        auto reader = ew::SettingsStore::open(dir.path());
        EXPECT_EQ(reader->getInt("coins"), row.coins) << row.what;
        EXPECT_EQ(reader->getInt("unlockedlevels"), row.unlocked) << row.what;
        EXPECT_EQ(reader->getInt("XP"), 77) << row.what;
        EXPECT_EQ(reader->getInt("currentXP"), 77) << row.what;
        EXPECT_EQ(reader->getInt("currentLevel"), 2) << row.what;
        EXPECT_EQ(reader->getInt("MaxLevelCap"), 100) << row.what;

        s.t.runSeconds(2.5);
        EXPECT_TRUE(s.resultPanel->activeSelf()) << row.what;
        EXPECT_EQ(file->getInt("coins"), row.coins) << row.what << ": banked once";
        EXPECT_EQ(file->getInt("XP"), 77) << row.what;
    }
}

// One outcome per play: a completed level stays completed when the dragon dies during the wait.
TEST_F(GameHandlerTest, FirstOutcomeWins) {
    LevelScene s;
    s.build();
    s.t.settings().setInt("coins", 0);
    s.level->ChangeMode();
    s.t.step();
    s.level->CurrentCoinsCollected = 12;
    auto& gem = s.t.make("Gem", s.levelObjects[0]).addComponent<PickGemScript>();
    gem.onTriggerEnter(s.colliderOn(*s.groundDragon));
    s.t.runSeconds(1.0);
    s.groundStats->TakeDamage(1000);  // a building shoots the dragon during the wait
    s.t.runSeconds(1.5);
    EXPECT_FALSE(GameConstants::GameOver) << "the later signal is cleared";
    EXPECT_EQ(s.header->sprite, "LevelComplete");
    EXPECT_EQ(GameConstants::MenuPanelNo, 1);
    EXPECT_EQ(s.t.settings().getInt("coins"), 12) << "banked once";
    EXPECT_EQ(s.BG().clip, s.sounds->LevelComp) << "no failure music after the completion";
    s.t.runSeconds(3);
    EXPECT_EQ(s.header->sprite, "LevelComplete");
}

TEST_F(GameHandlerTest, ACompletionAfterAFailureIsIgnored) {
    LevelScene s;
    s.build();
    s.t.settings().setInt("unlockedlevels", 1);
    GameConstants::GameOver = true;
    s.t.step();
    GameConstants::LevelComplete = true;
    s.t.runSeconds(2.5);
    EXPECT_FALSE(GameConstants::LevelComplete);
    EXPECT_EQ(s.header->sprite, "GameOver");
    EXPECT_EQ(s.t.settings().getInt("unlockedlevels"), 1);
    EXPECT_EQ(GameConstants::MenuPanelNo, 0);
}

TEST_F(GameHandlerTest, RatePromptOnEveryThirdCompletion) {
    std::vector<int> prompted;
    for (int completion = 1; completion <= 9; ++completion) {
        LevelScene scene;  // each completion is a new play of the level scene
        scene.build();
        GameConstants::LevelComplete = true;
        scene.t.runSeconds(2.1);
        ASSERT_TRUE(scene.resultPanel->activeSelf());
        if (scene.ratepanel->activeSelf())
            prompted.push_back(completion);
        scene.handler->closeRateUs();
        EXPECT_FALSE(scene.ratepanel->activeSelf());
    }
    EXPECT_EQ(prompted, (std::vector<int>{3, 6, 9}));
}

TEST_F(GameHandlerTest, RatingStopsThePromptForGood) {
    ew::WebOpener::setRecordOnly(true);
    ew::WebOpener::clearRecorded();
    {
        GameConstants::Count = 2;
        LevelScene s;
        s.build();
        GameConstants::LevelComplete = true;
        s.t.runSeconds(2.1);
        ASSERT_TRUE(s.ratepanel->activeSelf());
        s.handler->onRateUs();
        EXPECT_FALSE(s.ratepanel->activeSelf());
        EXPECT_EQ(s.t.settings().getString("israted"), "yes");
        ASSERT_EQ(ew::WebOpener::recorded().size(), 1u);
        EXPECT_EQ(ew::WebOpener::recorded()[0], "https://play.google.com/store/apps/details?id=" +
                                                    ew::AppInfo::applicationIdentifier() +
                                                    "&hl=en");
    }
    ew::WebOpener::setRecordOnly(false);

    // Later launches: the counter starts at 0 and never moves, the saved answer stays.
    GameConstants::reset();
    for (int completion = 1; completion <= 4; ++completion) {
        LevelScene scene;
        scene.t.settings().setString("israted", "yes");
        scene.build();
        GameConstants::LevelComplete = true;
        scene.t.runSeconds(2.1);
        EXPECT_FALSE(scene.ratepanel->activeSelf()) << completion;
    }
    EXPECT_EQ(GameConstants::Count, 0);
}

TEST_F(GameHandlerTest, PauseAndResume) {
    LevelScene s;
    s.build();
    s.handler->onPause();
    EXPECT_EQ(s.t->timeScale(), 0.0f);
    EXPECT_TRUE(s.pausePanel->activeSelf());
    for (ew::AudioSource* source : s.sources)
        EXPECT_FALSE(source->object().activeSelf());
    s.handler->onPauseResume();
    EXPECT_EQ(s.t->timeScale(), 1.0f);
    EXPECT_FALSE(s.pausePanel->activeSelf());
    for (ew::AudioSource* source : s.sources)
        EXPECT_TRUE(source->object().activeSelf());
}

TEST_F(GameHandlerTest, SceneButtons) {
    struct Row {
        void (GameHandler::*button)();
        const char* scene;
        int menuPanel;  // -1: unchanged
    } rows[] = {
        {&GameHandler::onRestart, "GamePlayTPS", -1},
        {&GameHandler::onPauseRestart, "GamePlayTPS", -1},
        {&GameHandler::onMainMenu, "MainMenu", -1},
        {&GameHandler::onPauseMainMenu, "MainMenu", -1},
        {&GameHandler::onUpgrade, "MainMenu", 2},
    };
    for (const Row& row : rows) {
        GameConstants::reset();
        GameConstants::MenuPanelNo = 7;
        LevelScene scene;
        std::string loaded;
        for (const char* name : {"GamePlayTPS", "MainMenu"}) {
            scene.t->scenes().registerScene(name, name[0] == 'M' ? 1 : 3,
                                            [&loaded, name](ew::Engine&) { loaded = name; });
        }
        scene.build();
        (scene.handler->*row.button)();
        scene.t.step();
        EXPECT_EQ(loaded, row.scene);
        EXPECT_EQ(GameConstants::MenuPanelNo, row.menuPanel < 0 ? 7 : row.menuPanel);
    }
}

TEST_F(GameHandlerTest, CloseRewardPanel) {
    LevelScene s;
    s.build();
    s.rewardPanel->setActive(true);
    s.handler->closeRewardPanel();
    EXPECT_FALSE(s.rewardPanel->activeSelf());
}

TEST_F(GameHandlerTest, OutcomeStopsTheLoopingSounds) {
    LevelScene s;
    s.build();
    s.sources[2]->clip = test::clip("loop");
    s.sources[2]->play();
    s.sources[3]->clip = test::clip("breath");
    s.sources[3]->play();
    GameConstants::GameOver = true;
    s.t.step();
    EXPECT_FALSE(s.sources[2]->isPlaying());
    EXPECT_FALSE(s.sources[3]->isPlaying());
}

}  // namespace
}  // namespace game

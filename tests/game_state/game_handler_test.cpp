/*
 * Checks how a level ends and what the buttons around it do. A death, a picked gem or a test
 * raises a flag in GameConstants; on the next step the handler's watcher clears it, saves the
 * rewards and switches the music, and two real seconds later the result panel opens. Tests
 * therefore step once to see the saving and run past two seconds to see the panel. GameConstants
 * is shared by successive scenes, so it is reset wherever a count or flag must not carry over,
 * while settings are prepared through the scene's own engine.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelFixture.h"
#include "game_state/PickGemScript.h"
#include "platform/services/AppInfo.h"
#include "platform/services/Log.h"
#include "platform/services/ScratchDir.h"
#include "platform/services/WebOpener.h"
#include "platform/store/RawDb.h"

namespace game {
namespace {

using test::LevelScene;

class GameHandlerTest : public ::testing::Test {
  protected:
    // Runs before each test; a test that loops over several scenes resets again itself unless it
    // wants the values to carry over.
    void SetUp() override { GameConstants::reset(); }
};

void complete(LevelScene& s, int coins = 0) {
    // The coins go in before the flag, because the single step banks whatever the level holds at
    // that moment. Raising the flag directly spares the test a gem and a collider.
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
    // Far more than the dragon's full health, so one hit kills, and the death itself raises the
    // signal.
    s.tdStats->TakeDamage(1000);
    s.t.step();  // the watcher acts on the signal
    EXPECT_FALSE(GameConstants::GameOver) << "cleared when acted on";
    EXPECT_EQ(s.BG().clip, s.sounds->LevelFail);
    s.handler->onPause();
    ASSERT_EQ(s.t->timeScale(), 0.0f);
    // Time scale is 0 here, so a wait in game time would never end; the panel opening between 1.9
    // s and 2.1 s shows that it runs on real time.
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
    // Starts from the value a failure leaves, so the 1 read below can only come from the
    // completion.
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
    // Indexes count from 0: at 3 there is still a level to go on to, at 4 there is none and the
    // button hides.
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
    // The level index counts from 0 and the stored value from 1, so the next level unlocks only
    // when index + 1 equals the stored value. Index 2 with 3 stored gives 2 + 1 = 3, hence 4; with
    // 4 stored it is a replay and 4 stays. In the row with index 1 and 0 stored, 0 counts as 1,
    // which is not 2, so nothing is written and the 0 remains.
    struct Row {
        int levelIndex;
        int stored;  // -1: no key yet
        int expected;
    } rows[] = {
        {2, 3, 4},   // the highest unlocked level unlocks the next
        {2, 4, 4},   // a replay unlocks nothing
        {0, -1, 2},  // no key reads as 1
        {1, 5, 5},
        {4, 5, 6},
        // Values nobody wrote: 0 and below count as 1; past the last level nothing changes.
        {0, 0, 2},
        {1, 0, 0},
        {4, 99, 99},
        {4, 6, 6},
    };
    for (const Row& row : rows) {
        GameConstants::reset();
        LevelScene scene;
        // A negative entry leaves the key out altogether, which tests the default and not a stored
        // -1.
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
        // Runs past the opening of the panel and reads the balance again: coins banked a second
        // time there would give 54 instead of 42.
        s.t.runSeconds(2.5);
        EXPECT_TRUE(s.resultPanel->activeSelf());
        EXPECT_EQ(s.t.settings().getInt("coins"), completed ? 42 : 30) << "once only";
    }
}

// A balance saturates instead of wrapping, and a negative one counts as 0.
TEST_F(GameHandlerTest, BankedCoinsSaturateAndANegativeBalanceCountsAsZero) {
    // INT_MAX - 5 plus 12 would pass the top of int by 7, and signed overflow is undefined in C++,
    // so the sum has to be capped before it is formed. From -40 the result is 12, not -28.
    const struct {
        int stored, collected, after;
    } rows[] = {
        {INT_MAX - 5, 12, INT_MAX},
        {INT_MAX, 12, INT_MAX},
        {-40, 12, 12},
        {30, 12, 42},
    };
    for (const auto& row : rows) {
        GameConstants::reset();
        LevelScene s;
        s.t.settings().setInt("coins", row.stored);
        s.build();
        complete(s, row.collected);
        EXPECT_EQ(s.t.settings().getInt("coins"), row.after) << row.stored;
    }
}

TEST_F(GameHandlerTest, ExperienceIsSavedAtEveryLevelEnd) {
    for (bool completed : {false, true}) {
        GameConstants::reset();
        LevelScene scene;
        // Set before the build, which creates the player at this level; the experience is set
        // after it, on the finished keeper.
        scene.playerLevel = 3;
        scene.build();
        scene.keeper->currentXP = 77;
        if (completed) {
            GameConstants::LevelComplete = true;
        } else {
            // The flag is raised without hurting the dragon, so the saving depends on the signal
            // alone.
            GameConstants::GameOver = true;
        }
        scene.t.step();
        // The same experience goes to two keys, XP and currentXP, and both have to agree after a
        // level end.
        EXPECT_EQ(scene.t.settings().getInt("XP", -1), 77) << completed;
        EXPECT_EQ(scene.t.settings().getInt("currentXP", -1), 77);
        EXPECT_EQ(scene.t.settings().getInt("currentLevel", -1), 3);
    }
}

// The rewards are written in the frame the watcher acts, not after the wait: leaving for the
// menu during the two seconds keeps the completed level.
TEST_F(GameHandlerTest, ProgressSurvivesLeavingDuringTheWait) {
    LevelScene s;
    // An empty builder is enough: the load only has to succeed and tear down the level scene,
    // which also clears the handler's instance.
    s.t->scenes().registerScene("MainMenu", 1, [](ew::Engine&) {});
    GameConstants::levelIndex = 1;
    s.build();
    // Written after the build, yet they count, because the stored values are read when the level
    // ends: index 1 + 1 equals 2 and unlocks 3, and 5 + 12 gives 17.
    s.t.settings().setInt("unlockedlevels", 2);
    s.t.settings().setInt("coins", 5);
    s.keeper->currentXP = 40;
    complete(s, 12);
    // Well inside the two seconds, so the result panel has not opened when the player leaves.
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
    // Leaving differs from both other ends: it banks the coins like a completion but unlocks
    // nothing, like a death.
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
        // Declaration order matters, since destruction runs backwards: the settings redirection
        // ends first, then the scene goes, then the store closes, and the directory is removed
        // last. The redirection also has to be in place before the build, so that the scene works
        // on the file.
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
        // Pushes the prepared values out and checks that the count stands at 0, so that the single
        // commit counted below belongs to the level end alone.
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
        // A second store opened on the same directory sees what reached the disk, whereas the
        // first could answer from memory with values not yet committed.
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
    // Switches parts directly, without the trigger's fade and wait; the step lets the change
    // settle before the ground dragon is used.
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
    // The death came 1 s after the gem, so a wait of its own would end at 3 s, after the checks
    // above at 2.5 s. Running on to 5.5 s would expose a late failure screen.
    s.t.runSeconds(3);
    EXPECT_EQ(s.header->sprite, "LevelComplete");
}

// Enemies may fire on after the outcome; from the frame the watcher acts on it the dragons of
// both parts take no damage, until a revive returns the level to play.
TEST_F(GameHandlerTest, TheDragonTakesNoDamageOnceTheOutcomeStands) {
    enum class End { GemInFlight, GemOnGround, Left };
    struct Row {
        const char* what;
        End end;
        const char* header;
    } rows[] = {
        {"gem in the flight", End::GemInFlight, "LevelComplete"},
        {"gem on the ground", End::GemOnGround, "LevelComplete"},
        {"left the level", End::Left, "GameOver"},
    };
    for (const Row& row : rows) {
        GameConstants::reset();
        LevelScene s;
        s.build();
        if (row.end != End::GemInFlight) {
            s.level->ChangeMode();
            s.t.step();
        }
        // The damage goes to the dragon of the part being played, which is the ground one in every
        // row that changed parts first.
        PlayerStats* played = row.end == End::GemInFlight ? s.tdStats : s.groundStats;
        played->TakeDamage(10);
        const int health = played->CurrentHealth;
        ASSERT_EQ(health, 140) << row.what;
        if (row.end == End::Left) {
            s.level->LeaveGame();
        } else {
            auto& gem = s.t.make("Gem", s.levelObjects[0]).addComponent<PickGemScript>();
            gem.onTriggerEnter(
                s.colliderOn(row.end == End::GemInFlight ? *s.tdDragon : *s.groundDragon));
        }
        s.t.step();  // the watcher acts
        for (int shot = 0; shot < 5; ++shot) {
            // Damage arrives by two routes, a direct call and a message, and both have to be
            // blocked. Ten hits of 60 make 600, so even a single one getting through would show in
            // the health of 140.
            played->TakeDamage(60);
            ew::sendMessage(played->object(), msg::TakeDamage{60});
            s.t.step();
        }
        EXPECT_EQ(played->CurrentHealth, health) << row.what;
        // 150 + 140 = 290: with the played dragon still at 140, the other must hold its full 150.
        EXPECT_EQ(s.tdStats->CurrentHealth + s.groundStats->CurrentHealth, 150 + health)
            << row.what << ": the other part's dragon is safe too";
        // Applies to the gem rows only; for the row that left the level the condition is false
        // whatever the flag says.
        EXPECT_FALSE(GameConstants::GameOver && row.end != End::Left) << row.what;
        s.t.runSeconds(2.5);
        EXPECT_EQ(s.header->sprite, row.header) << row.what;
        EXPECT_EQ(s.BG().clip, row.end == End::Left ? s.sounds->LevelFail : s.sounds->LevelComp)
            << row.what;
    }
}

TEST_F(GameHandlerTest, AReviveMakesTheDragonVulnerableAgain) {
    LevelScene s;
    s.build();
    s.tdStats->TakeDamage(1000);
    s.t.runSeconds(2.5);
    ASSERT_TRUE(s.resultPanel->activeSelf());
    // The finished reward is what revives the dragon; the step after it lets the revive take
    // effect before health is read.
    s.reward->CompleteReward();
    s.t.step();
    ASSERT_EQ(s.tdStats->CurrentHealth, GameConstants::PlayerMaxHealth);
    // A small hit comes first, to show that damage counts again by its exact amount. The deadly
    // one then shows that a new outcome is accepted, with its own two-second wait.
    s.tdStats->TakeDamage(20);
    EXPECT_EQ(s.tdStats->CurrentHealth, GameConstants::PlayerMaxHealth - 20);
    s.tdStats->TakeDamage(1000);
    s.t.runSeconds(2.5);
    EXPECT_TRUE(s.resultPanel->activeSelf()) << "a second death ends the level again";
    EXPECT_EQ(s.header->sprite, "GameOver");
}

// The gem and a killing shot in the same frame: the player reached the goal.
TEST_F(GameHandlerTest, ACompletionAndADeathInOneFrameCompleteTheLevel) {
    LevelScene s;
    s.build();
    s.t.settings().setInt("unlockedlevels", 1);
    // Both signals are up before the watcher runs, so it has to choose. The completion wins, its
    // unlock is paid, and the death signal is cleared with it instead of ending the level on a
    // later frame.
    GameConstants::LevelComplete = true;
    s.tdStats->TakeDamage(1000);
    s.t.runSeconds(2.5);
    EXPECT_FALSE(GameConstants::GameOver);
    EXPECT_FALSE(GameConstants::LevelComplete);
    EXPECT_EQ(s.header->sprite, "LevelComplete");
    EXPECT_EQ(s.t.settings().getInt("unlockedlevels"), 2);
}

TEST_F(GameHandlerTest, ACompletionAfterAFailureIsIgnored) {
    LevelScene s;
    s.build();
    s.t.settings().setInt("unlockedlevels", 1);
    GameConstants::GameOver = true;
    s.t.step();
    // Raised one step after the failure was acted on, so the watcher only clears it: no unlock,
    // and the header and menu panel stay those of a failure.
    GameConstants::LevelComplete = true;
    s.t.runSeconds(2.5);
    EXPECT_FALSE(GameConstants::LevelComplete);
    EXPECT_EQ(s.header->sprite, "GameOver");
    EXPECT_EQ(s.t.settings().getInt("unlockedlevels"), 1);
    EXPECT_EQ(GameConstants::MenuPanelNo, 0);
}

TEST_F(GameHandlerTest, RatePromptOnEveryThirdCompletion) {
    std::vector<int> prompted;
    // No reset inside the loop: the completion counter has to live on from scene to scene for the
    // third, sixth and ninth to prompt.
    for (int completion = 1; completion <= 9; ++completion) {
        LevelScene scene;  // each completion is a new play of the level scene
        scene.build();
        GameConstants::LevelComplete = true;
        scene.t.runSeconds(2.1);
        ASSERT_TRUE(scene.resultPanel->activeSelf());
        if (scene.ratepanel->activeSelf())
            prompted.push_back(completion);
        // Closing the panel is not an answer, so the prompt returns three completions later.
        scene.handler->closeRateUs();
        EXPECT_FALSE(scene.ratepanel->activeSelf());
    }
    EXPECT_EQ(prompted, (std::vector<int>{3, 6, 9}));
}

TEST_F(GameHandlerTest, RatingStopsThePromptForGood) {
    // Addresses are collected in a list instead of being opened. The setting is global, so it is
    // switched off again after use.
    ew::WebOpener::setRecordOnly(true);
    ew::WebOpener::clearRecorded();
    {
        // With two completions already counted, the next one is the third and brings the prompt.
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
    // Four completions go beyond the third, where the prompt would otherwise be due.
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

// The application identifier goes into the address as one query value, whatever it holds.
TEST_F(GameHandlerTest, TheStorePageAddressEncodesTheIdentifier) {
    // The identifier belongs to the whole process, so it is kept here and put back at the end for
    // later tests.
    const std::string before = ew::AppInfo::applicationIdentifier();
    // Letters, digits and . _ - ~ pass unchanged; other bytes become % and two hex digits.
    // Unescaped, the & would add a second hl parameter and the # would cut off the rest as a
    // fragment. A % is escaped too, so %41 turns into %2541 and is not read as an A. Each Cyrillic
    // letter is two bytes in UTF-8 and gives two escapes.
    struct Row {
        std::string id;
        std::string encoded;
    } rows[] = {
        {"com.emberwing.dragons", "com.emberwing.dragons"},
        {"a_b-c~d", "a_b-c~d"},
        {"a;b", "a%3Bb"},
        {"a b", "a%20b"},
        {"it's \"x\"", "it%27s%20%22x%22"},
        {"x&hl=fr#top", "x%26hl%3Dfr%23top"},
        {"a\nb", "a%0Ab"},
        {"%41/?", "%2541%2F%3F"},
        {"дракон", "%D0%B4%D1%80%D0%B0%D0%BA%D0%BE%D0%BD"},
    };
    LevelScene s;
    s.build();
    for (const Row& row : rows) {
        // The address is put together on each call, so one scene serves all the rows.
        ew::AppInfo::setApplicationIdentifier(row.id);
        EXPECT_EQ(s.handler->StorePageUrl(),
                  "https://play.google.com/store/apps/details?id=" + row.encoded + "&hl=en")
            << row.id;
    }
    ew::AppInfo::setApplicationIdentifier(before);
}

// "israted" becomes "yes" only when the store page was opened.
TEST_F(GameHandlerTest, RatingCountsOnlyWhenTheStorePageOpens) {
    // The scheme decides: http, https and market addresses open, while javascript, file and intent
    // ones are refused.
    struct Row {
        std::string address;
        bool opens;
    } rows[] = {
        {"https://play.google.com/store/apps/details?id=", true},
        {"http://example.com/apps?id=", true},
        {"market://details?id=", true},
        {"javascript:alert(1)//?id=", false},
        {"file:///etc/passwd?id=", false},
        {"", false},
        {"intent://details?id=", false},
    };
    ew::WebOpener::setRecordOnly(true);
    for (const Row& row : rows) {
        ew::WebOpener::clearRecorded();
        LevelScene s;
        s.build();
        s.handler->StorePageAddress = row.address;
        // Shown by hand, which spares the row a completion and the two-second wait.
        s.ratepanel->setActive(true);
        ew::LogCapture capture;
        s.handler->onRateUs();
        EXPECT_FALSE(s.ratepanel->activeSelf()) << row.address;
        // The fallback "no" stands for a key that was never written, so a refused address leaves
        // the player unrated and can prompt again.
        EXPECT_EQ(s.t.settings().getString("israted", "no"), row.opens ? "yes" : "no")
            << row.address;
        EXPECT_EQ(ew::WebOpener::recorded().size(), row.opens ? 1u : 0u) << row.address;
        // A refusal is reported once in the log, while the panel closes either way.
        EXPECT_EQ(capture.countAtLevel(ew::LogLevel::Warning), row.opens ? 0 : 1) << row.address;
    }
    ew::WebOpener::setRecordOnly(false);
}

TEST_F(GameHandlerTest, PauseAndResume) {
    LevelScene s;
    s.build();
    s.handler->onPause();
    EXPECT_EQ(s.t->timeScale(), 0.0f);
    EXPECT_TRUE(s.pausePanel->activeSelf());
    // Pausing deactivates the objects that carry the audio sources, and resuming has to bring back
    // each one.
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
        // 7 is a value that none of the buttons sets, so finding it afterwards proves the button
        // left the field alone.
        GameConstants::MenuPanelNo = 7;
        LevelScene scene;
        std::string loaded;
        for (const char* name : {"GamePlayTPS", "MainMenu"}) {
            // The builder only notes which scene was loaded. It captures the name by value, since
            // the loop variable is gone by the time the load runs.
            scene.t->scenes().registerScene(name, name[0] == 'M' ? 1 : 3,
                                            [&loaded, name](ew::Engine&) { loaded = name; });
        }
        scene.build();
        (scene.handler->*row.button)();
        // A button only requests the scene; the load itself happens at the end of the frame.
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
    // Both sources need a clip and a running playback first, otherwise the checks for silence
    // would pass without the outcome stopping anything.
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

/*
 * Checks what a hit does to the player's and an enemy's stats: the messages sent and their order,
 * the health left, sounds, camera shake, experience and the game-over flag. CombatScene builds the
 * surroundings in a test engine, and character() puts stats and a MessageJournal on one object.
 * The tests then hit the stats and compare the journal with literal lines. GameConstants is static
 * state shared by the tests, so a scene resets it before building anything.
 */
#include <gtest/gtest.h>

#include <climits>

#include <memory>

#include "combat/CombatFixture.h"
#include "combat/Damage.h"
#include "combat/EnemyStats.h"
#include "combat/PlayerStats.h"
#include "enemies/ArcherEnemyController.h"
#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "game_state/SoundManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/motion/CameraShake.h"
#include "platform/ui/Graphic.h"
#include "support/TestEngine.h"

namespace game {
namespace {

using ew::test::TestEngine;
using test::MessageJournal;

ew::ClipPtr clip(const char* name) {
    return std::make_shared<const ew::AudioClip>(
        name, std::vector<float>(ew::AudioClip::kSampleRate, 0.1f));
}

// Names come in the order forEachVoice visits the voices, and the comparison with a row's sounds
// depends on it: hurt before death.
std::vector<std::string> sounding(const ew::AudioSource& source) {
    std::vector<std::string> names;
    source.forEachVoice(
        [&](const ew::AudioSource::VoiceState& v) { names.push_back((*v.clip)->name()); });
    return names;
}

// A scene with what the stats reach for: keeper, sound manager, level display, camera shake.
struct CombatScene {
    // Holds the objects that the raw pointers below refer to, so they are valid while the scene
    // lives. With full = false they stay null.
    TestEngine t;
    XPManagerScript* keeper = nullptr;
    SoundManager* sounds = nullptr;
    ew::AudioSource* misc = nullptr;
    LevelManager* level = nullptr;
    ew::ui::Text* xpText = nullptr;
    ew::CameraShake* shake = nullptr;

    explicit CombatScene(bool full = true) {
        GameConstants::reset();
        if (!full)
            return;
        keeper = &t.make("XPManager").addComponent<XPManagerScript>();
        keeper->CurrentLevel = 0;  // no scaling: the numbers below are the scene's
        // Between beginBuild and endBuild components are added without waking, so the manager's
        // source and clips and the level's XPText are in place when they wake.
        t->beginBuild();
        ew::Object& soundRoot = t.make("SoundManager");
        sounds = &soundRoot.addComponent<SoundManager>();
        misc = &t.make("Misc", &soundRoot).addComponent<ew::AudioSource>();
        sounds->Misc = misc;
        sounds->DragonHurt = clip("DragonHurt");
        sounds->DragonDeath = clip("DragonDeath");
        level = &t.make("LevelManager").addComponent<LevelManager>();
        xpText = &t.make("XPText").addComponent<ew::ui::Text>();
        level->XPText = xpText;
        shake = &t.make("Main Camera").addComponent<ew::CameraShake>();
        t->endBuild();
        t.step();
    }

    // The character is made outside a build, so the stats wake before the health is written, and
    // the test's number is not scaled. The journal sits on the same object because the stats send
    // their messages there.
    template <class S>
    S& character(int health, MessageJournal** journal = nullptr) {
        ew::Object& o = t.make("Character");
        auto& stats = o.addComponent<S>();
        stats.CurrentHealth = health;
        auto& j = o.addComponent<MessageJournal>();
        // Lets a journal line end with the stats' own health, which shows when a negative health
        // becomes 0: after the health message, before OnDeath.
        j.liveHealth = &stats.CurrentHealth;
        if (journal != nullptr)
            *journal = &j;
        return stats;
    }
};

// The health message carries the unclamped result, 20 - 30 = -10, and the stats hold -10 too while
// it is delivered; they are at 0 by the time OnDeath arrives. Damage is subtracted with its sign,
// so -15 on 20 gives 35 and still plays the hurt sound.
TEST(PlayerStats, HitsReportTheHealthLeftAndTheKillingHitReportsTheDeath) {
    struct Row {
        const char* what;
        int health;
        int damage;
        std::vector<std::string> messages;  // "@" the stats' health while the receiver runs
        int healthAfter;
        bool gameOver;
        std::vector<std::string> sounds;
    } rows[] = {
        {"a hit", 50, 13, {"UpdateHealth 37 @37"}, 37, false, {"DragonHurt"}},
        {"an overkill reports -10 first",
         20,
         30,
         {"UpdateHealth -10 @-10", "OnDeath @0"},
         0,
         true,
         {"DragonHurt", "DragonDeath"}},
        {"exactly to 0",
         20,
         20,
         {"UpdateHealth 0 @0", "OnDeath @0"},
         0,
         true,
         {"DragonHurt", "DragonDeath"}},
        {"negative damage heals", 20, -15, {"UpdateHealth 35 @35"}, 35, false, {"DragonHurt"}},
        {"a dead dragon takes nothing", 0, 10, {}, 0, false, {}},
    };
    for (const Row& row : rows) {
        // A new scene per row clears the voices and the GameOver flag left by the row before.
        CombatScene c;
        MessageJournal* journal = nullptr;
        auto& stats = c.character<PlayerStats>(row.health, &journal);
        ew::sendMessage(stats.object(), msg::TakeDamage{row.damage});
        EXPECT_EQ(journal->lines, row.messages) << row.what;
        EXPECT_EQ(stats.CurrentHealth, row.healthAfter) << row.what;
        EXPECT_EQ(GameConstants::GameOver, row.gameOver) << row.what;
        EXPECT_EQ(sounding(*c.misc), row.sounds) << row.what;
    }
}

TEST(PlayerStats, DiesOnce) {
    CombatScene c;
    MessageJournal* journal = nullptr;
    auto& stats = c.character<PlayerStats>(10, &journal);
    stats.TakeDamage(10);
    GameConstants::GameOver = false;  // the outcome watcher took it
    // At health 0 a hit sends nothing, and neither does the -50, which would heal a living dragon.
    // GameOver was cleared by hand, so a second death would set it again and fail the check below.
    stats.TakeDamage(10);
    stats.TakeDamage(-50);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"UpdateHealth 0 @0", "OnDeath @0"}));
    EXPECT_FALSE(GameConstants::GameOver);
    // A revive sets the health back; damage applies again.
    stats.CurrentHealth = 100;
    stats.TakeDamage(5);
    EXPECT_EQ(stats.CurrentHealth, 95);
}

TEST(PlayerStats, WorksWithoutASoundManager) {
    CombatScene c(false);
    MessageJournal* journal = nullptr;
    auto& stats = c.character<PlayerStats>(5, &journal);
    stats.TakeDamage(9);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"UpdateHealth -4 @-4", "OnDeath @0"}));
    EXPECT_TRUE(GameConstants::GameOver);
}

// 30 - 12 = 18 leaves the enemy alive and the experience at 10; 18 - 25 = -7 kills it, and the
// reward makes 10 + 7 = 17, which the level display shows as text.
TEST(EnemyStats, HitsShakeTheCameraAndTheKillAwardsExperienceOnce) {
    CombatScene c;
    c.keeper->currentXP = 10;
    MessageJournal* journal = nullptr;
    auto& stats = c.character<EnemyStats>(30, &journal);
    stats.XP_RewardForPlayer = 7;
    c.t.step();  // start: the camera shake is found

    stats.TakeDamage(12);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"onReceiveDamage 18 @18"}));
    EXPECT_TRUE(c.t.log().contains("name: Main Camera"));
    EXPECT_TRUE(c.shake->isShaking());
    EXPECT_EQ(c.keeper->currentXP, 10);

    // The shake from the first hit may still be running, so isShaking could not prove a second
    // one; the log is emptied and the new line counted instead.
    c.t.log().clear();
    stats.TakeDamage(25);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"onReceiveDamage 18 @18",
                                                        "onReceiveDamage -7 @-7", "OnDeath @0"}));
    EXPECT_EQ(stats.CurrentHealth, 0);
    EXPECT_EQ(c.t.log().count("name: Main Camera"), 1) << "every hit shakes, the last one too";
    EXPECT_EQ(c.keeper->currentXP, 17);
    EXPECT_EQ(c.xpText->text, "17");
    EXPECT_FALSE(GameConstants::GameOver) << "an enemy's death is no outcome";

    c.t.log().clear();
    stats.TakeDamage(5);
    EXPECT_EQ(journal->lines.size(), 3u) << "a dead enemy ignores hits";
    EXPECT_EQ(c.keeper->currentXP, 17);
    EXPECT_FALSE(c.t.log().contains("name: Main Camera"));
}

// Experience saturates at the top of an int instead of wrapping to a negative number.
TEST(EnemyStats, TheKillRewardSaturatesTheExperience) {
    const struct {
        int before, reward, after;
    } rows[] = {
        {INT_MAX - 3, 7, INT_MAX},
        {INT_MAX, 1, INT_MAX},
        {INT_MIN + 1, -5, INT_MIN},
        {100, 7, 107},
    };
    // 50 damage on 5 health kills in one hit, so the reward is added once. INT_MAX - 3 + 7 would
    // pass the top by 4 and stops at INT_MAX; INT_MIN + 1 - 5 would pass the bottom by 4 and stops
    // at INT_MIN.
    for (const auto& row : rows) {
        CombatScene c;
        c.keeper->currentXP = row.before;
        auto& stats = c.character<EnemyStats>(5);
        stats.XP_RewardForPlayer = row.reward;
        c.t.step();
        stats.TakeDamage(50);
        EXPECT_EQ(c.keeper->currentXP, row.after) << row.before << " + " << row.reward;
    }
}

TEST(EnemyStats, NegativeDamageHealsWithTheSameReaction) {
    CombatScene c;
    MessageJournal* journal = nullptr;
    auto& stats = c.character<EnemyStats>(30, &journal);
    c.t.step();
    stats.TakeDamage(-5);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"onReceiveDamage 35 @35"}));
    EXPECT_TRUE(c.t.log().contains("name: Main Camera"));
}

TEST(EnemyStats, AHitBeforeItsFirstFrameStillFindsTheShake) {
    CombatScene c;
    auto& stats = c.character<EnemyStats>(30);
    // No frame has run since the stats were added, so their start has not looked up the shake yet;
    // the hit itself must find it.
    stats.TakeDamage(1);
    EXPECT_TRUE(c.t.log().contains("name: Main Camera"));
}

TEST(EnemyStats, WithoutKeeperShakeOrLevelControllerAKillStillHappens) {
    CombatScene c(false);
    MessageJournal* journal = nullptr;
    auto& stats = c.character<EnemyStats>(3, &journal);
    stats.XP_RewardForPlayer = 7;
    c.t.step();
    stats.TakeDamage(3);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"onReceiveDamage 0 @0", "OnDeath @0"}));
    EXPECT_FALSE(c.t.log().containsSubstring("name: "));
}

TEST(Damage, TheAnimationHookOnlyNotesItsCallWhenItHasAnArcher) {
    TestEngine t;
    ew::Object& archer = t.make("Archer");
    auto& damage = archer.addComponent<Damage>();
    EXPECT_EQ(damage.DamageAmount, 0.0f);
    damage.ApplyDamage();
    EXPECT_FALSE(t.log().contains("Damage Called"));
    // The hook depends on this pointer: while it was null the call above logged nothing, and once
    // it is set one call logs one line.
    damage.A_Controller = &archer.addComponent<ArcherEnemyController>();
    damage.ApplyDamage();
    EXPECT_EQ(t.log().count("Damage Called"), 1);
}

}  // namespace
}  // namespace game

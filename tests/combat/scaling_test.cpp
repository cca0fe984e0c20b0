/*
 * Checks how the player's level, held by XPManagerScript, grows the stats of enemies and the
 * player when they wake. The table tests create the keeper first, write base values into the stats
 * between beginBuild and endBuild, and compare right after endBuild with no frame run, since the
 * growth happens during the wake. Enemies grow by a multiplier taken from their rank; the player
 * grows by half per level and also gains ability points. The tests at the end cover a missing
 * keeper and repeated activation.
 */
#include <gtest/gtest.h>

#include "combat/EnemyStats.h"
#include "combat/PlayerStats.h"
#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "support/TestEngine.h"

namespace game {
namespace {

using ew::test::TestEngine;

// Field order matters: the tables fill it by position, both for the values before waking and for
// the expected ones after.
struct Base {
    int health, maxHealth, defence, attack;
};

// For the minion at level 2, attack 5 grows by 5 * 2 * 0.2 = 2 to 7; the reward 7 grows by 2.8,
// cut to 2, to 9.
struct EnemyRow {
    const char* what;
    EnemyType type;
    int level;
    Base base;
    int xp;
    Base scaled;
    int scaledXp;
};

// value + truncate(float(value * level) * multiplier), multiplier 0.2 / 0.5 / 1.0 by rank.
const EnemyRow kEnemyRows[] = {
    {"minion at level 2", EnemyType::Minion, 2, {100, 100, 10, 5}, 7, {140, 140, 14, 7}, 9},
    {"boss at level 3", EnemyType::Boss, 3, {100, 100, 1, 0}, 7, {400, 400, 4, 0}, 28},
    {"mini boss at level 3", EnemyType::MiniBoss, 3, {100, 100, 3, 1}, 7, {250, 250, 7, 2}, 17},
    {"minion at level 3", EnemyType::Minion, 3, {100, 100, 1, 3}, 7, {160, 160, 1, 4}, 11},
    {"minion at level 1 cuts 0.2 * 3 away",
     EnemyType::Minion,
     1,
     {3, 4, 5, 9},
     4,
     {3, 4, 6, 10},
     4},
    {"level 0 changes nothing", EnemyType::Boss, 0, {50, 60, 7, 8}, 9, {50, 60, 7, 8}, 9},
    {"negative values truncate toward zero",
     EnemyType::MiniBoss,
     1,
     {-5, -3, 0, 0},
     -3,
     {-7, -4, 0, 0},
     -4},
    // 2^25 + 3 rounds to 2^25 + 4 as a float, so the grown part is 16777218, not 16777217.
    {"single-precision product",
     EnemyType::MiniBoss,
     1,
     {33554435, 1, 1, 1},
     0,
     {50331653, 1, 1, 1},
     0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace; a
// failure then prints the row's description instead of its raw bytes.
void PrintTo(const EnemyRow& row, std::ostream* os) {
    *os << row.what;
}

class EnemyScaling : public ::testing::TestWithParam<EnemyRow> {};

TEST_P(EnemyScaling, ScalesByPlayerLevelWhenCreated) {
    GameConstants::reset();
    const EnemyRow& row = GetParam();
    TestEngine t;
    // The level has to be set before the enemy wakes, because the scaling reads it at that moment.
    t.make("XPManager").addComponent<XPManagerScript>().CurrentLevel = row.level;

    t->beginBuild();  // scene fields are set before the object wakes
    auto& stats = t.make("Enemy").addComponent<EnemyStats>();
    stats.enemyType = row.type;
    stats.CurrentHealth = row.base.health;
    stats.MaxHealth = row.base.maxHealth;
    stats.DefencePoints = row.base.defence;
    stats.Attack_Damage = row.base.attack;
    stats.XP_RewardForPlayer = row.xp;
    t->endBuild();

    EXPECT_EQ(stats.CurrentHealth, row.scaled.health);
    EXPECT_EQ(stats.MaxHealth, row.scaled.maxHealth);
    EXPECT_EQ(stats.DefencePoints, row.scaled.defence);
    EXPECT_EQ(stats.Attack_Damage, row.scaled.attack);
    EXPECT_EQ(stats.XP_RewardForPlayer, row.scaledXp);
}

// Test names may hold only letters, digits and underscores, so the index is used and not the
// description with its spaces.
INSTANTIATE_TEST_SUITE_P(Table, EnemyScaling, ::testing::ValuesIn(kEnemyRows),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(EnemyScaling, MultiplierComesFromTheRank) {
    struct Row {
        EnemyType type;
        float multiplier;
    } rows[] = {{EnemyType::Minion, 0.2f}, {EnemyType::MiniBoss, 0.5f}, {EnemyType::Boss, 1.0f}};
    for (const Row& row : rows) {
        TestEngine t;
        t->beginBuild();
        auto& stats = t.make("Enemy").addComponent<EnemyStats>();
        stats.enemyType = row.type;
        // No keeper exists in this test, so the multiplier is seen to be set even when nothing is
        // scaled.
        stats.MaxMultiplier = 7;  // whatever the scene had, the rank decides
        t->endBuild();
        EXPECT_EQ(stats.MaxMultiplier, row.multiplier) << static_cast<int>(row.type);
    }
}

// Expected values follow value + truncate(value * level * 0.5): health 37 at level 5 grows by
// 92.5, cut to 92, to 129. The abilities end at 1 + level.
struct PlayerRow {
    const char* what;
    int level;
    Base base;
    Base scaled;
    int scaledAbility;  // every ability starts at 1
};

const PlayerRow kPlayerRows[] = {
    {"attack 5 at level 1", 1, {100, 100, 3, 5}, {150, 150, 4, 7}, 2},
    {"level 2 is times 2", 2, {100, 100, 3, 5}, {200, 200, 6, 10}, 3},
    {"level 5", 5, {37, 40, 1, 2}, {129, 140, 3, 7}, 6},
    {"level 0 changes nothing", 0, {37, 40, 1, 2}, {37, 40, 1, 2}, 1},
    {"negative truncates toward zero", 1, {-5, 0, 0, 0}, {-7, 0, 0, 0}, 2},
    {"single-precision product", 1, {33554435, 1, 1, 1}, {50331653, 1, 1, 1}, 2},
};

void PrintTo(const PlayerRow& row, std::ostream* os) {
    *os << row.what;
}

class PlayerScaling : public ::testing::TestWithParam<PlayerRow> {};

TEST_P(PlayerScaling, ScalesByPlayerLevelWhenCreated) {
    GameConstants::reset();
    const PlayerRow& row = GetParam();
    TestEngine t;
    t.make("XPManager").addComponent<XPManagerScript>().CurrentLevel = row.level;
    t->beginBuild();
    auto& stats = t.make("Dragon").addComponent<PlayerStats>();
    stats.CurrentHealth = row.base.health;
    stats.MaxHealth = row.base.maxHealth;
    stats.DefencePoints = row.base.defence;
    stats.Attack_Damage = row.base.attack;
    t->endBuild();

    EXPECT_EQ(stats.CurrentHealth, row.scaled.health);
    EXPECT_EQ(stats.MaxHealth, row.scaled.maxHealth);
    EXPECT_EQ(stats.DefencePoints, row.scaled.defence);
    EXPECT_EQ(stats.Attack_Damage, row.scaled.attack);
    EXPECT_EQ(stats.PlayerAbilities.Defence_Ability, row.scaledAbility);
    EXPECT_EQ(stats.PlayerAbilities.Attack_Ability, row.scaledAbility);
    EXPECT_EQ(stats.PlayerAbilities.Health_Ability, row.scaledAbility);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerScaling, ::testing::ValuesIn(kPlayerRows),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Scaling, WithoutAKeeperNothingIsScaled) {
    GameConstants::reset();
    TestEngine t;
    t->beginBuild();
    auto& dragon = t.make("Dragon").addComponent<PlayerStats>();
    dragon.CurrentHealth = 100;
    auto& enemy = t.make("Enemy").addComponent<EnemyStats>();
    // The boss rank has the largest multiplier, 1.0, so scaling at level 1 would already double
    // the 100 and the 7.
    enemy.enemyType = EnemyType::Boss;
    enemy.CurrentHealth = 100;
    enemy.XP_RewardForPlayer = 7;
    t->endBuild();
    EXPECT_EQ(dragon.CurrentHealth, 100);
    EXPECT_EQ(dragon.PlayerAbilities.Attack_Ability, 1);
    EXPECT_EQ(enemy.CurrentHealth, 100);
    EXPECT_EQ(enemy.XP_RewardForPlayer, 7);
    EXPECT_EQ(enemy.MaxMultiplier, 1.0f) << "the rank is still read";
}

TEST(Scaling, HappensOnceWhenTheCharacterFirstWakes) {
    GameConstants::reset();
    TestEngine t;
    t.make("XPManager").addComponent<XPManagerScript>().CurrentLevel = 2;
    // A character built inactive (the ground dragon) scales when it is first activated.
    t->beginBuild();
    ew::Object& ground = t.make("Ground");
    // Switched off before the stats are added, so endBuild does not wake them and the health is
    // still 100 below.
    ground.setActive(false);
    auto& stats = ground.addComponent<PlayerStats>();
    stats.CurrentHealth = 100;
    t->endBuild();
    EXPECT_EQ(stats.CurrentHealth, 100);
    ground.setActive(true);
    EXPECT_EQ(stats.CurrentHealth, 200);
    // A second scaling would add 200 * 2 * 0.5 = 200 and give 400; staying at 200 shows that a
    // later activation does not repeat it.
    ground.setActive(false);
    ground.setActive(true);
    EXPECT_EQ(stats.CurrentHealth, 200);
}

}  // namespace
}  // namespace game

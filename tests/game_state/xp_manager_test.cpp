/*
 * Checks that the experience keeper loads and saves its values, that one keeper survives a change
 * of scene, and that the shared game values reset properly. The keeper holds live values in memory
 * and writes them to the settings when Save is called, so unsaved progress depends on the first
 * keeper staying alive.
 */
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "support/TestEngine.h"

namespace game {
namespace {

using ew::test::TestEngine;

XPManagerScript& makeKeeper(TestEngine& t) {
    return t.make("XPManager").addComponent<XPManagerScript>();
}

TEST(XPManagerScript, LoadsSavedValuesWithDefaults) {
    TestEngine t;
    auto& fresh = makeKeeper(t);
    EXPECT_EQ(fresh.CurrentLevel, 1);
    EXPECT_EQ(fresh.currentXP, 0);
    EXPECT_EQ(fresh.Max_Level_Cap, 100);
    fresh.CurrentLevel = 4;
    fresh.currentXP = 321;
    fresh.Save();
    EXPECT_EQ(t.settings().getInt("currentLevel"), 4);
    EXPECT_EQ(t.settings().getInt("currentXP"), 321);
    EXPECT_EQ(t.settings().getInt("MaxLevelCap"), 100);
    // The 9 is never saved, so Load must replace it with the stored 4.
    fresh.CurrentLevel = 9;
    fresh.Load();
    EXPECT_EQ(fresh.CurrentLevel, 4);
    EXPECT_EQ(fresh.GetPlayerLevel(), 4);
}

TEST(XPManagerScript, SecondKeeperGoesAndFirstKeepsUnsavedValues) {
    TestEngine t;
    // Both scenes create a keeper, so entering the second one makes a duplicate.
    t->scenes().registerScene("Menu", 1, [](ew::Engine& e) {
        e.createObject("XPManager").addComponent<XPManagerScript>();
    });
    t->scenes().registerScene("Level", 3, [](ew::Engine& e) {
        e.createObject("XPManager").addComponent<XPManagerScript>();
    });
    t->scenes().loadSceneNow("Menu");
    XPManagerScript* first = XPManagerScript::instance();
    ASSERT_NE(first, nullptr);
    first->CurrentLevel = 3;  // set by the menu, never saved
    first->currentXP = 55;

    t->scenes().loadScene("Level");
    // loadScene, unlike loadSceneNow, leaves the switch to a later frame, so steps are needed
    // before checking.
    t.step();
    t.step();  // the second keeper is destroyed at the end of the frame it was made in
    EXPECT_EQ(XPManagerScript::instance(), first);
    EXPECT_EQ(first->CurrentLevel, 3);
    EXPECT_EQ(first->currentXP, 55);
    int keepers = 0;
    for (const auto& root : t->roots())
        keepers += root->getComponent<XPManagerScript>() != nullptr;
    EXPECT_EQ(keepers, 1);
    EXPECT_FALSE(t.settings().hasKey("currentXP")) << "nothing is saved by a scene load";
}

TEST(GameConstants, StartValues) {
    GameConstants::levelIndex = 3;
    // Set away from the start values first, so the test fails if reset() does nothing.
    GameConstants::PlayerMaxHealth = 7;
    GameConstants::reset();
    EXPECT_EQ(GameConstants::levelIndex, 0);
    EXPECT_EQ(GameConstants::PlayerMaxHealth, 100);
    EXPECT_FALSE(GameConstants::GameOver);
    // These strings are the keys of saved settings. Changing one would make existing saved
    // progress unreadable under the new name.
    EXPECT_EQ(GameConstants::UnlockedLevels, "unlockedlevels");
    EXPECT_EQ(GameConstants::TotalCoins, "coins");
    EXPECT_EQ(GameConstants::TotalXP, "XP");
    EXPECT_EQ(GameConstants::isRated, "israted");
}

}  // namespace
}  // namespace game

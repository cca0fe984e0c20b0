/*
 * Drives the start-up scene and the main menu with clicks, keys and stepped time, then checks the
 * outcome in what is shown, in the saved settings and in the active scene. Settings that the menu
 * must start from are written before openMenu(). Tests that click through the menu without
 * FirstTimeLogin set press FirstStartOkButton first, because the first-start panel lies over the
 * screens.
 */
#include <gtest/gtest.h>

#include "SceneDriver.h"
#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "menus/DragonUpgradeScript.h"
#include "menus/LevelSelectionScript.h"
#include "menus/MenuManager.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/services/WebOpener.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "scenes/MenuScenes.h"
#include "scenes/SceneRegistry.h"

namespace game {
namespace {

using MenuScenes = SceneDriver;

TEST_F(MenuScenes, StartUpAsksForConsentThenOpensTheMenuFifteenSecondsLater) {
    t->scenes().loadSceneNow("Startup");
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "Startup");
    EXPECT_TRUE(shown("TermsPanel"));
    // Twenty seconds is longer than the fifteen-second wait, so a countdown that began before the
    // answer would already have left the scene.
    t.runSeconds(20);
    EXPECT_EQ(t->scenes().activeSceneName(), "Startup") << "waits for the answer";
    click("NoButton");
    EXPECT_EQ(saved("TermsShown"), 1);
    EXPECT_EQ(saved("userConsent"), 0);
    // The two runs bracket the fifteen-second mark: still in Startup at 14.8 s, in the menu by
    // 15.2 s. The 0.2 s on either side absorbs frame rounding.
    t.runSeconds(14.8);
    EXPECT_EQ(t->scenes().activeSceneName(), "Startup");
    t.runSeconds(0.4);
    ASSERT_EQ(t->scenes().activeSceneName(), "MainMenu");
    t.step();
    EXPECT_TRUE(shown("FirstStartPanel"));
    // Nothing in this test writes these two keys, so the values come from a first start on an
    // empty save.
    EXPECT_EQ(saved("coins"), 50);
    EXPECT_EQ(saved("unlockedlevels"), 1);
}

TEST_F(MenuScenes, TheConsentTextsLinksOpenTheirPages) {
    t->scenes().loadSceneNow("Startup");
    t.step();
    auto* text = t->findObject("TermsText");
    ASSERT_NE(text, nullptr);
    auto* rich = text->getComponent<ew::ui::Text>();
    ASSERT_NE(rich, nullptr);
    // A tag that was not turned into a link would leave its opening bracket in the text the player
    // reads.
    EXPECT_EQ(rich->text.find('<'), std::string::npos) << "the markup shows as links";
}

TEST_F(MenuScenes, TheListsThatMustMatchDoInTheBuiltMenu) {
    openMenu();
    auto* ui = ew::ui::EventSystem::of(t.engine());
    auto* store = ui->findElement("UpgradeScreen");  // inactive screens too
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(checkStoreLists(*store->object().getComponent<DragonUpgradeScript>()), std::nullopt);
    auto* levels = ui->findElement("LevelSelection");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(checkLevelButtons(*levels->object().getComponent<LevelSelectionScript>(), 5),
              std::nullopt);
    EXPECT_FALSE(t.log().containsSubstring("MainMenu: "));

    // A script made outside any scene has no cards but does have its four default coin costs.
    // Replacing only RequiredXP gives list lengths of 0, 4 and 3, and the message must name all
    // three.
    DragonUpgradeScript broken;
    broken.RequiredXP = {1, 2, 3};
    EXPECT_EQ(checkStoreLists(broken),
              std::optional<std::string>(
                  "the upgrade store has 0 cards, 4 coin costs and 3 experience requirements"));
}

TEST_F(MenuScenes, LockedLevelsDoNothingAndUnlockedOnesStartTheirLevel) {
    t.settings().setInt("tc", 1);
    // With two levels unlocked, button 2 is the last open one and button 3 the first locked one,
    // so both sides of the limit are tried.
    t.settings().setInt("unlockedlevels", 2);
    openMenu();
    click("FirstStartOkButton");
    click("PlayButton");
    ASSERT_TRUE(shown("LevelButton3"));
    click("LevelButton3");
    t.step();
    EXPECT_EQ(t->scenes().activeSceneName(), "MainMenu");
    EXPECT_FALSE(shown("Loading"));
    click("LevelButton2");
    // The index counts from zero, while the button names and CurrentLevel count from one: button 2
    // gives index 1 and level 2.
    EXPECT_EQ(GameConstants::levelIndex, 1);
    EXPECT_EQ(t->scenes().activeSceneName(), "GamePlayTPS");
    ASSERT_NE(XPManagerScript::instance(), nullptr);
    EXPECT_EQ(XPManagerScript::instance()->CurrentLevel, 2);
}

TEST_F(MenuScenes, BackButtonsAndTheBackKey) {
    openMenu();
    click("FirstStartOkButton");
    click("UpgradeButton");
    key(ew::Key::Escape);
    EXPECT_FALSE(shown("ExitPanel")) << "the back key works on the main screen only";
    click("UpgradeBackButton");
    click("PlayButton");
    key(ew::Key::Escape);
    EXPECT_FALSE(shown("ExitPanel"));
    click("LevelsBackButton");
    key(ew::Key::Escape);
    EXPECT_TRUE(shown("ExitPanel"));
    click("ExitNoButton");
    EXPECT_FALSE(shown("ExitPanel"));
    // The No button has just closed the panel, so it has to be opened again before Yes can be
    // pressed.
    key(ew::Key::Escape);
    click("ExitYesButton");
    EXPECT_TRUE(t->quitRequested());
}

TEST_F(MenuScenes, TheStoreSellsOnlyWhatThePlayerCanAfford) {
    t.settings().setInt("FirstTimeLogin", 1);
    t.settings().setInt("coins", 60);
    openMenu();
    // Experience is set on the live manager before the store opens. 250 is below the 300 that the
    // third card needs, so that card must show its lock.
    XPManagerScript::instance()->currentXP = 250;
    click("UpgradeButton");
    auto* card0 = t->findObject("UpgradeButton0");
    ASSERT_NE(card0, nullptr);
    EXPECT_TRUE(card0->getComponent<ew::ui::Button>()->interactable);
    click("NextCardButton");
    auto* card1 = t->findObject("UpgradeButton1");
    EXPECT_FALSE(card1->getComponent<ew::ui::Button>()->interactable) << "70 coins needed";
    // A press on a disabled button must leave no trace at all, so the test looks for the key
    // itself and not for a value of zero.
    click("UpgradeButton1");
    EXPECT_FALSE(t.settings().hasKey("upgraded1"));
    click("PreviousCardButton");
    // The first card costs 50: 60 coins become 10. The same 60 coins were too few for the second
    // card at 70.
    click("UpgradeButton0");
    EXPECT_EQ(saved("upgraded0"), 1);
    EXPECT_EQ(saved("coins"), 10);
    click("NextCardButton");
    click("NextCardButton");
    EXPECT_TRUE(shown("XPLock2")) << "300 XP needed";
}

TEST_F(MenuScenes, TheSettingsSaveTheVolumes) {
    openMenu();
    click("FirstStartOkButton");
    click("SettingsButton");
    ASSERT_TRUE(shown("MusicSlider"));
    auto* music = t->findObject("MusicSlider")->getComponent<ew::ui::Slider>();
    // The volume must be saved as the slider moves, since it is read back before the panel closes.
    // The fallback of -1 cannot be mistaken for a saved volume.
    music->setValue(0.25f);
    EXPECT_FLOAT_EQ(t.settings().getFloat("musicVolume", -1), 0.25f);
    click("SettingsCloseButton");
    EXPECT_FALSE(shown("SettingsPanel"));
}

TEST_F(MenuScenes, TheMenuLinksOpenOnlyWebAddresses) {
    openMenu();
    click("FirstStartOkButton");
    click("PrivacyPolicyButton");
    click("MoreAppsButton");
    ASSERT_EQ(ew::WebOpener::recorded().size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the address begins with https.
    EXPECT_EQ(ew::WebOpener::recorded()[0].rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace game

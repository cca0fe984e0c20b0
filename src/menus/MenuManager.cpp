/*
 * Switches the menu's screen objects so that one of the four is active, and loads a scene when the
 * game play screen is chosen. onEnable gives the first-start gift, start opens the handed-over
 * screen and unlocks the first level, and update watches the back key. ToGamePlay sets
 * levelWaitsForAd_ around its SwitchScreen call, and that flag decides whether the scene loads at
 * once or through LoadAfterInterstitial. Coins and unlocks live in the settings store, the picked
 * level in GameConstants.
 */
#include "menus/MenuManager.h"

#include "ads/Interstitial.h"
#include "game_state/GameConstants.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "menus/MenuAds.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/services/WebOpener.h"
#include "platform/store/SettingsStore.h"

namespace game {

namespace {

// An unset or destroyed object is skipped, so the callers need no null checks.
void setActive(const ew::Ref<ew::Object>& object, bool active) {
    if (ew::Object* o = object.get())
        o->setActive(active);
}

}  // namespace

void MenuManager::onEnable() {
    ew::SettingsStore& store = ew::settings();
    // The key's presence is what counts, not its value.
    if (store.hasKey("FirstTimeLogin"))
        return;
    // The mark and the coins together: the first-start gift is given exactly once.
    ew::SettingsStore::Batch batch(store);
    store.setInt("FirstTimeLogin", 1);
    EnableRewardPanel();
    store.setInt(GameConstants::TotalCoins,
                 store.getInt(GameConstants::TotalCoins, 0) + kFirstStartCoins);
}

void MenuManager::start() {
    input_ = ew::InputSystem::of(engine());
    menu_ads::showTopBanner();
    const int handOver = GameConstants::MenuPanelNo;
    // Only 0 to 2 are taken: 3 is GamePlay and would start a scene load as soon as the menu opens.
    // The value then goes back to 0, so a later visit without a hand-over opens the main screen.
    if (handOver >= 0 && handOver <= 2) {
        SwitchScreen(handOver);
        GameConstants::MenuPanelNo = 0;
    }
    ew::SettingsStore& store = ew::settings();
    // A fresh store reads 0, which would leave every level locked.
    if (store.getInt(GameConstants::UnlockedLevels, 0) == 0)
        store.setInt(GameConstants::UnlockedLevels, 1);
}

void MenuManager::update() {
    const ew::Object* main = TTCScreen.get();
    if (main != nullptr && main->activeInHierarchy() && input_ != nullptr && input_->backPressed())
        setActive(ExitPanel, true);
}

void MenuManager::SwitchScreen(int screen) {
    if (screen < 0 || screen > static_cast<int>(Panels::GamePlay))
        return;
    SwitchScreen(static_cast<Panels>(screen));
}

void MenuManager::SwitchScreen(Panels screen) {
    setActive(TTCScreen, screen == Panels::MainMenu);
    setActive(LevelSelection, screen == Panels::LevelSelection);
    setActive(UpgradeScreen, screen == Panels::Upgrade);
    setActive(Loading, screen == Panels::GamePlay);
    if (screen == Panels::GamePlay) {
        // Until "tc" is set, by finishing or skipping the tutorial, a pick leads to the tutorial
        // scene whatever level was chosen.
        const bool tutorialDone = ew::settings().getInt("tc", 0) != 0;
        const char* scene = tutorialDone ? scene_names::kLevels : scene_names::kTutorial;
        // The flag is true only inside ToGamePlay's call; GamePlay reached by another route loads
        // at once.
        if (levelWaitsForAd_)
            startRoutine(LoadAfterInterstitial(scene));
        else
            engine().scenes().loadScene(scene);
    }
}

ew::Routine MenuManager::LoadAfterInterstitial(const char* scene) {
    // The interstitial's own delay, and a frame more: by then it has gone on screen, whatever
    // the order of the two routines. A show that found no ad leaves nothing to wait for.
    co_await ew::waitRealSeconds(Interstitial::kShowDelaySeconds);
    co_await ew::nextFrame();
    while (menu_ads::fullScreenAdShowing(engine()))
        co_await ew::nextFrame();
    engine().scenes().loadScene(scene);
}

void MenuManager::ToMainMenu() {
    SwitchScreen(Panels::MainMenu);
}

void MenuManager::ToLevelSelection() {
    menu_ads::showInterstitial();
    SwitchScreen(Panels::LevelSelection);
}

void MenuManager::ToGamePlay(int levelIndex) {
    // Asked before the show, because afterwards the answer may no longer tell whether an ad was
    // ready.
    levelWaitsForAd_ = menu_ads::isInterstitialAvailable();
    menu_ads::showInterstitial();
    // Stored before SwitchScreen, which may ask for the scene load within the same call.
    GameConstants::levelIndex = levelIndex;
    SwitchScreen(Panels::GamePlay);
    levelWaitsForAd_ = false;
    if (XPManagerScript* keeper = XPManagerScript::instance())
        keeper->CurrentLevel = levelIndex + 1;
}

void MenuManager::ToUpgradeScreen() {
    SwitchScreen(Panels::Upgrade);
}

void MenuManager::onExitYes() {
    engine().requestQuit();
}

void MenuManager::onExitNo() {
    setActive(ExitPanel, false);
}

void MenuManager::WatchVideo() {
    if (!menu_ads::managerExists())
        return;
    menu_ads::showRewardedVideo(&MenuManager::WatchVideoCallBack);
}

void MenuManager::WatchVideoCallBack() {
    ew::SettingsStore& store = ew::settings();
    store.setInt(GameConstants::TotalCoins,
                 store.getInt(GameConstants::TotalCoins, 0) + kVideoCoins);
}

void MenuManager::EnableRewardPanel() {
    setActive(rewardPanel, true);
}

void MenuManager::onMoreAppsLink() {
    ew::WebOpener::open(MoreAppsAddress);
}

void MenuManager::OpenPrivacyPolicy() {
    ew::WebOpener::open(PrivacyPolicyAddress);
}

}  // namespace game

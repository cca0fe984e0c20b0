#pragma once
// The main menu: three screens of which one shows (main screen, level selection, upgrade
// store), the loading screen, the exit confirmation and the first-start reward. It opens the
// screen the level scene handed over in GameConstants::MenuPanelNo, starts the picked level and
// handles the back key on the main screen.
//
// Every screen change goes through SwitchScreen. The menu never changes the time scale.
//
// The interstitial before a level goes on screen a frame after the pick; the level scene waits
// behind it on the loading screen, so the level never starts under the ad.
#include <string>

#include "menus/Panels.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneInstance.h"

namespace ew {
class InputSystem;
}

namespace game {

class MenuManager : public ew::Component {
  public:
    static MenuManager* instance() { return ew::SceneInstance<MenuManager>::get(); }

    static constexpr int kVideoCoins = 50;
    static constexpr int kFirstStartCoins = 50;

    ew::Ref<ew::Object> LevelSelection;
    ew::Ref<ew::Object> UpgradeScreen;
    ew::Ref<ew::Object> TTCScreen;
    ew::Ref<ew::Object> Loading;
    ew::Ref<ew::Object> ExitPanel;
    ew::Ref<ew::Object> rewardPanel;
    // The maker's page in the app store and the privacy policy: settings of the scene.
    std::string MoreAppsAddress = "https://play.google.com/store/apps/developer?id=Emberwing";
    std::string PrivacyPolicyAddress = "https://emberwing.example/privacy";

    void onEnable() override;
    void start() override;
    void update() override;

    void SwitchScreen(Panels screen);
    void SwitchScreen(int screen);  // any value outside the enumeration changes nothing

    void ToMainMenu();
    void ToLevelSelection();
    void ToGamePlay(int levelIndex);
    void ToUpgradeScreen();
    void onExitYes();
    void onExitNo();
    void WatchVideo();
    // The reward of that video; a static step, so a reward that arrives after the menu is gone
    // still saves its coins.
    static void WatchVideoCallBack();
    void EnableRewardPanel();
    void onMoreAppsLink();
    void OpenPrivacyPolicy();

  private:
    // Loads the level once the interstitial asked for with it has been on screen and closed.
    ew::Routine LoadAfterInterstitial(const char* scene);

    ew::InputSystem* input_ = nullptr;
    bool levelWaitsForAd_ = false;  // set by ToGamePlay while an interstitial is on its way
};

}  // namespace game

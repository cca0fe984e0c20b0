#pragma once
// The menus' calls on the ads manager. Each does nothing while no manager exists, so the menus
// run on their own (tests, --scene MainMenu without the start-up scene).
#include <functional>

namespace ew {
class Engine;
}

namespace game::menu_ads {

bool managerExists();
void showTopBanner();
void showInterstitial();
bool isInterstitialAvailable();
// True while a full-screen ad covers the game.
bool fullScreenAdShowing(const ew::Engine& engine);
bool isRewardedVideoAvailable();
void showRewardedVideo(std::function<void()> reward);
void initialize(bool agree);
void showAppOpen();

}  // namespace game::menu_ads

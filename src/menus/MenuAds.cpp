/*
 * Forwards the menus' ad calls to the ads manager, looking the instance up on each call instead of
 * keeping a pointer. With no manager the availability queries answer false. fullScreenAdShowing
 * takes another path and asks the engine's ad SDK.
 */
#include "menus/MenuAds.h"

#include "ads/AdsManagerWrapper.h"
#include "platform/ads/AdsSystem.h"

namespace game::menu_ads {

bool managerExists() {
    return AdsManagerWrapper::Instance() != nullptr;
}

void showTopBanner() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance())
        ads->ShowBanner(ew::ads::AdPosition::Top, ads->adaptiveSize);
}

void showInterstitial() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance())
        ads->ShowInterstitial();
}

bool isInterstitialAvailable() {
    const AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    return ads != nullptr && ads->IsInterstitialAvailable();
}

bool fullScreenAdShowing(const ew::Engine& engine) {
    // No SDK counts as no ad on screen, so a caller that waits for the ad to close does not wait
    // forever.
    const ew::ads::AdsSdk* sdk = ew::ads::AdsSystem::sdkOf(engine);
    return sdk != nullptr && sdk->fullScreenShowing();
}

bool isRewardedVideoAvailable() {
    const AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    return ads != nullptr && ads->IsRewardedVideoAvailable();
}

void showRewardedVideo(std::function<void()> reward) {
    // With no manager the reward is dropped without being called, so callers must not rely on it
    // running.
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance())
        ads->ShowRewardedVideo(std::move(reward));
}

void initialize(bool agree) {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance())
        ads->initialize(agree);
}

void showAppOpen() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance())
        ads->ShowAppOpen();
}

}  // namespace game::menu_ads

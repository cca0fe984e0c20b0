/*
 * Turns the visibility of a panel into ad requests to the manager, chosen by adType.
 */
#include "ads/Ads_Handler.h"

#include "ads/AdsManagerWrapper.h"

namespace game {

void Ads_Handler::onEnable() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (ads == nullptr)
        return;
    if (adType == AdType::Banner)
        ads->ShowRectBanner(ew::ads::AdPosition::BottomRight, ew::ads::AdSize::MediumRectangle());
    else
        ads->ShowInterstitial();
}

void Ads_Handler::onDisable() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    // An interstitial needs no undo; only the banner is taken down.
    if (ads != nullptr && adType == AdType::Banner)
        ads->HideRectBanner();
}

}  // namespace game

/*
 * Asks the manager for an ad when its object is enabled, with the kind chosen by type.
 */
#include "ads/OnEventAd.h"

#include "ads/AdsManagerWrapper.h"

namespace game {

// A missing manager skips the step, as everywhere else.
void OnEventAd::onEnable() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (ads == nullptr)
        return;
    if (type == AdType::RectBanner)
        ads->ShowRectBanner(ew::ads::AdPosition::BottomLeft, ew::ads::AdSize::MediumRectangle());
    else
        ads->ShowInterstitial();
}

void OnEventAd::onDisable() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    // Only the rectangle banner stays up and has to be hidden; an interstitial leaves nothing to
    // undo.
    if (ads != nullptr && type == AdType::RectBanner)
        ads->HideRectBanner();
}

}  // namespace game

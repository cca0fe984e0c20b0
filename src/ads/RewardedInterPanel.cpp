/*
 * Forwards the panel's two hooks to the ads manager, the ad request together with Reward; without
 * a manager neither does anything.
 */
#include "ads/RewardedInterPanel.h"

#include "ads/AdsManagerWrapper.h"

namespace game {

void RewardedInterPanel::requestAd() {
    if (AdsManagerWrapper* manager = AdsManagerWrapper::Instance())
        manager->ShowRewardedInterStitial(Reward);
}

void RewardedInterPanel::declined() {
    if (AdsManagerWrapper* manager = AdsManagerWrapper::Instance())
        manager->ShowInterstitial();
}

}  // namespace game

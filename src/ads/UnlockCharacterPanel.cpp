/*
 * Requests a rewarded video carrying the panel's Reward; without a manager nothing happens.
 */
#include "ads/UnlockCharacterPanel.h"

#include "ads/AdsManagerWrapper.h"

namespace game {

void UnlockCharacterPanel::requestAd() {
    if (AdsManagerWrapper* manager = AdsManagerWrapper::Instance())
        manager->ShowRewardedVideo(Reward);
}

}  // namespace game

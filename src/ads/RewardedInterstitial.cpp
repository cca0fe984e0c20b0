/*
 * A query that starts a load still returns false; ask again later.
 */
#include "ads/RewardedInterstitial.h"

namespace game {

bool RewardedInterstitial::IsAdAvailable() {
    if (AdView)
        return true;
    if (!AdLoading)
        LoadAd();
    return false;
}

}  // namespace game

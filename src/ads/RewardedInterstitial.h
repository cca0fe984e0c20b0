#pragma once
// The rewarded-interstitial unit. Asking whether it holds an ad starts a load when it holds
// none and none is in flight.
#include "ads/AdUnit.h"

namespace game {

class RewardedInterstitial : public RewardingAdUnit {
  public:
    RewardedInterstitial() : RewardingAdUnit(ew::ads::AdFormat::RewardedInterstitial, nullptr) {}

    bool IsAdAvailable();
};

}  // namespace game

#pragma once
// The rewarded-video unit.
#include "ads/AdUnit.h"

namespace game {

class Rewarded : public RewardingAdUnit {
  public:
    // It writes the same load lines as the interstitial unit.
    Rewarded() : RewardingAdUnit(ew::ads::AdFormat::Rewarded, "interstitial") {}

    bool IsAdAvailable() const { return static_cast<bool>(AdView); }
};

}  // namespace game

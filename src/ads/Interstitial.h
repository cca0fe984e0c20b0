#pragma once
// The interstitial unit. A show waits 0.001 s of real time, so the ad appears in a later frame,
// also while the game is paused.
#include "ads/AdUnit.h"

namespace game {

class Interstitial : public FullScreenAdUnit {
  public:
    static constexpr double kShowDelaySeconds = 0.001;  // real time

    Interstitial() : FullScreenAdUnit(ew::ads::AdFormat::Interstitial, "interstitial") {}

    void ShowAd();
    bool IsAdAvailable() const { return static_cast<bool>(AdView); }

  private:
    ew::Routine Delay();
};

}  // namespace game

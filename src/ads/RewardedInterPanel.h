#pragma once
// Countdown before a rewarded interstitial; its decline shows a plain interstitial instead. See
// CountdownAdPanel.
#include "ads/CountdownAdPanel.h"

namespace game {

// Before a rewarded interstitial; its decline shows a plain interstitial instead.
class RewardedInterPanel : public CountdownAdPanel {
  protected:
    void requestAd() override;
    void declined() override;
};

}  // namespace game

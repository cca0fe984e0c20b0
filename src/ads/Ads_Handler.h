#pragma once
// On a panel: a rectangle banner at the bottom right while the panel is visible, or an
// interstitial each time it opens. Does nothing while there is no ads manager.
#include "platform/core/Component.h"

namespace game {

enum class AdType { Banner = 0, Interstitial = 1 };

class Ads_Handler : public ew::Component {
  public:
    AdType adType = AdType::Banner;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace game

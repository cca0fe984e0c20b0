#pragma once
// On a panel: a rectangle banner at the bottom left while the panel is visible, or an
// interstitial each time it opens.
#include "platform/core/Component.h"

namespace game {

class OnEventAd : public ew::Component {
  public:
    enum class AdType { RectBanner = 0, Int = 1 };

    AdType type = AdType::RectBanner;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace game

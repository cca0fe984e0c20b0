#pragma once
// A test panel whose buttons call the ads manager's operations one by one.
#include "platform/core/Component.h"

namespace game {

class SampleScript : public ew::Component {
  public:
    void initialize(bool agree);
    void ShowInterstitial() {}  // bound to a button that does nothing
    void ShowRewardedVideo();
    void ShowSmartBanner();
    void ShowRectBanner();
    void HideRectBanner();
    void HideBanner();
    void ShowAppOpen();
};

}  // namespace game

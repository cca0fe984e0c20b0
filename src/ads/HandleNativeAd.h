#pragma once
// Shows an ad panel of the game's own on request and hides it when this object is hidden.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class HandleNativeAd : public ew::Component {
  public:
    ew::Ref<ew::Object> cpAd;
    ew::Ref<ew::Object> rateusPanel;  // not used

    void ShowThisCPAd(ew::Object* unused);
    void ShowAd(int) {}
    void ShowBanner(int) {}
    void onDisable() override;
};

}  // namespace game

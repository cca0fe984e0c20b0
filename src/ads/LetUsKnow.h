#pragma once
// On a panel: hides an ad icon while the panel is visible, at once and again 0.2 s later (real
// time) in case something showed it in between.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class LetUsKnow : public ew::Component {
  public:
    static constexpr double kSecondHideSeconds = 0.2;

    ew::Ref<ew::Object> iconAd;

    void onEnable() override;
    void onDisable() override;

  private:
    ew::Routine HideAllAdsNow(double seconds);
};

}  // namespace game

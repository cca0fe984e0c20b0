#pragma once
// Countdown panels that announce an ad: "Ads Starting in 5 sec" ... 1 in real seconds (so they
// run while the game is paused), then the ad is requested with the caller's reward and the
// panel closes. Deactivating a panel stops its count where it is; the count starts over at 5
// only after a finished countdown or a decline.
#include <string>

#include "ads/AdUnit.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew::ui {
class Text;
}

namespace game {

class CountdownAdPanel : public ew::Component {
  public:
    static constexpr int kCountFrom = 5;

    ew::Ref<ew::ui::Text> msg;
    int i = kCountFrom;
    RewardAction Reward;

    void onEnable() override;
    void Nothanks();

  protected:
    virtual void requestAd() = 0;
    virtual void declined() {}

  private:
    ew::Routine StartTimer();
    ew::RoutineHandle timer_;
};

}  // namespace game

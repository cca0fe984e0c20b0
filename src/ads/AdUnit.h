#pragma once
// What the four full-screen ad format units share: the id waterfall of a load and the show
// steps. A load tries the ids in order and stops at the first that delivers; a failure moves to
// the next id at once; after the last the unit stays empty until the next show request. Only
// the answer of the latest load counts: an answer of a load that a newer one replaced is
// ignored, so it cannot start a second waterfall.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/core/Component.h"

namespace ew::ads {
class AdsSdk;
}

namespace game {

using RewardAction = std::function<void()>;

class FullScreenAdUnit : public ew::Component {
  public:
    ew::ads::FullScreenAd AdView;       // the loaded ad, waiting to be shown
    std::vector<std::string> AdUnitID;  // tried in this order
    int AdCount = 0;                    // index of the id being tried or that delivered
    bool AdLoading = false;

    void LoadAd();

  protected:
    FullScreenAdUnit(ew::ads::AdFormat format, const char* logName)
        : format_(format), logName_(logName) {}

    ew::ads::AdsSdk* sdk() const;
    // Show steps: the loaded ad goes on screen (onReward is passed to the SDK), then the next
    // load starts unless one is in flight. False when there was no ad.
    bool showLoaded(bool setsAdShown, std::function<void()> onReward);

  private:
    void answer(std::uint64_t serial, ew::ads::FullScreenAd ad, const ew::ads::AdError& error);
    void log(const std::string& text) const;

    ew::ads::AdFormat format_;
    const char* logName_;  // null: the unit writes no load lines
    std::uint64_t loadSerial_ = 0;
};

// Rewarded formats: the SDK's reward callback only sets isRewarded; the unit's frame update
// runs the caller's action, so it always runs on the main loop, once per earned reward.
class RewardingAdUnit : public FullScreenAdUnit {
  public:
    bool isRewarded = false;
    RewardAction RewardHandle;  // the action of the last show; kept after it ran

    void ShowAd(RewardAction action);
    void update() override;

  protected:
    using FullScreenAdUnit::FullScreenAdUnit;
};

}  // namespace game

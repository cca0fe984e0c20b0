#pragma once
// The revive offer behind GameHandler::RewardedVideoPanel. Its reward brings the dragon of the
// current part back at full health and returns the level to play.
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace game {

class RewardVideoManager : public ew::Component {
  public:
    static RewardVideoManager* instance() { return ew::SceneInstance<RewardVideoManager>::get(); }

    void ShowRewardedVideo();
    void CompleteReward();
};

}  // namespace game

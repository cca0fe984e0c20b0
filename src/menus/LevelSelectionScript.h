#pragma once
// The level selection screen: one button per level, the locked ones grey with their lock mark,
// and the offer to unlock the next locked level with a rewarded video. The buttons refresh each
// time the screen shows.
#include <vector>

#include "platform/core/Component.h"

namespace game {

class LevelSelectionScript : public ew::Component {
  public:
    static constexpr double kNoVideoSeconds = 2.0;  // scaled game time

    // The level buttons in level order; each has an Image, a Button and its lock as child 0.
    std::vector<ew::Ref<ew::Object>> LevelImages;
    ew::Ref<ew::Object> watchVideoToUnlockPanel;
    ew::Ref<ew::Object> noVideoText;
    ew::RoutineHandle noVideoTextCoroutine;

    void onEnable() override { SetLevelsUI(); }

    void SetLevelsUI();
    void UnlockLevels() { SetLevelsUI(); }
    void OpenLevelUnlockPanel();
    void WatchVideo();
    // The video's reward. It holds no screen: the unlock is saved even when the screen is gone
    // by the time the reward arrives, and the screen is refreshed only while it still exists.
    static void UnlockLockedLevelCallBack(const ew::Ref<LevelSelectionScript>& screen);

  private:
    ew::Routine ShowNoVideText();
};

}  // namespace game

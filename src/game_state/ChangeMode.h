#pragma once
// The mode-change trigger at the end of a level's flight: fade to black, swap the top-down part
// for the ground part behind the black screen, fade back. It acts on the first "Player" entry
// while the level is still in its top-down part and never again, so a later pass cannot move
// the ground dragon back to the start point or reset its health.
#include "platform/core/Component.h"

namespace game {

class ChangeMode : public ew::Component {
  public:
    static constexpr double kBlackSeconds = 2.0;  // game time from the entry to the swap
    static constexpr float kFadeInSpeed = 1.0f;
    static constexpr float kFadeOutSpeed = 0.3f;

    void onTriggerEnter(ew::Collider& other) override;

    bool triggered() const { return triggered_; }

  private:
    ew::Routine changeModeRoutine();

    bool triggered_ = false;
};

}  // namespace game

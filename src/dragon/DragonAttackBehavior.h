#pragma once
// On every attack state of the ground dragon's state machine: leaving the state ends the
// attack, so the controller switches the hit boxes off on its next frame.
#include "dragon/DragonController.h"
#include "platform/anim/AnimatorController.h"

namespace game {

class DragonAttackBehavior : public ew::StateBehaviour {
  public:
    void onStateExit(ew::Animator&, const ew::StateInfo&) override {
        DragonController::disableHitBox = true;
    }
};

}  // namespace game

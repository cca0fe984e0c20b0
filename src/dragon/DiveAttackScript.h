#pragma once
// The top-down dive: armed by the dive control, the next detection report sets the depth; the
// object drops to it, strikes with a hit box for 2 s and climbs back to its flying height.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew {
class Animator;
class Collider;
}  // namespace ew

namespace game {

class DiveAttackScript : public ew::Component {
  public:
    bool canDiveAttack = false;
    float defaultAttackHeight = 2.0f;  // depth of a dive at something that is not an enemy
    ew::Ref<ew::Collider> HitBox;
    ew::Ref<ew::Animator> Anim;  // the own object's when none is assigned
    float height = 0;            // world height the dive goes down to
    float previousHeight = 0;    // world height the climb returns to
    bool startDive = false;
    bool flyUp = false;

    void start() override;
    void update() override;
    void onDisable() override;
    void onTriggerStay(ew::Collider& other) override;

    // Bound to the dive control.
    void DiveAttack();
    ew::Routine Delay();

    // Neither diving, striking nor climbing.
    bool cruising() const { return !startDive && !flyUp && !striking_; }

  private:
    bool striking_ = false;  // Delay() pending
};

}  // namespace game

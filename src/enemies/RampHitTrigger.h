#pragma once
// The ramp cart's hit trigger: every new contact with the dragon deals the cart's Damage, once
// however many of its colliders enter in that physics step.
#include <cstdint>

#include "platform/core/Component.h"

namespace ew {
class BoxCollider;
}

namespace game {

class RampHitTrigger : public ew::Component {
  public:
    void start() override;
    void onTriggerEnter(ew::Collider& other) override;
    // Bound to the cart's animation events, if at all.
    void EnableTrigger();
    void DisableTrigger();

    int damage() const { return damage_; }

  private:
    int damage_ = 0;
    ew::Ref<ew::BoxCollider> col;
    ew::Ref<ew::Object> lastHit_;
    std::uint64_t lastHitStep_ = 0;
};

}  // namespace game

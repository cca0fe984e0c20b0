#pragma once
// A bright ring on the ground around an enemy of the flight, so that from the flight's height
// the enemy stands out from any ground. It goes when the enemy dies.
#include "combat/CombatMessages.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class GroundRing : public ew::Component, public ew::Receives<msg::OnDeath> {
  public:
    ew::Ref<ew::Object> ring;

    // Puts a ring of `radius` metres under `enemy`, drawn with one shared mesh and material.
    static GroundRing& addTo(ew::Object& enemy, float radius);

    void receive(const msg::OnDeath&) override;
};

}  // namespace game

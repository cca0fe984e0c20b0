#pragma once
// A fuel pickup: the car fills its gauge here once and the pickup is gone.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace game {

class PetrolRefill : public ew::Component {
  public:
    ew::Ref<ew::ui::Image> Fuel;

    void onTriggerEnter(ew::Collider& other) override;
};

}  // namespace game

#pragma once
// On the car: a "fuelIncrease" trigger fills the gauge; a "stones" trigger clears the way by
// hiding its obstacle.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class fuelController;

class fuelincrease : public ew::Component {
  public:
    ew::Ref<fuelController> cont;  // found at start
    ew::Ref<ew::Object> stone;

    void start() override;
    void onTriggerEnter(ew::Collider& other) override;
};

}  // namespace game

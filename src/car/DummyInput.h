#pragma once
// Relays touch controls (steering, throttle, brake) to the scene's car.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class CarController;
class fuelController;

class DummyInput : public ew::Component {
  public:
    ew::Ref<CarController> controller;
    ew::Ref<fuelController> cont;
    ew::Ref<ew::Object> empty;  // the object tagged "Finish"

    void SetHorizontalAxis(float value);
    void SetVerticalAxis(float value);
    void brake();
    void releasebrake();

    void start() override;
};

}  // namespace game

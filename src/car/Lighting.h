#pragma once
// Rear lights burn in reverse and while braking; reverse lights in reverse only. Each light is
// an object switched on and off; any of them may be missing.
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace game {

class CarController;

struct Lighting {
    ew::Ref<ew::Object> rearLeft, rearRight, reverseLeft, reverseRight;

    void Main(CarController& controller);
};

}  // namespace game

/*
 * Brings the axes written by the controls into range and drops earlier braking, so only braking
 * set after this call counts.
 */
#include "car/Inputs.h"

#include <algorithm>

#include "car/CarController.h"

namespace game {

void Inputs::Main(CarController& c) {
    xAxis = std::clamp(xAxis, -1.0f, 1.0f);
    yAxis = std::clamp(yAxis, -1.0f, 1.0f);
    direction = yAxis > 0 ? 1.0f : (yAxis < 0 ? -1.0f : 0.0f);
    c.brake = false;
    c.brakeTorque = 0;
}

}  // namespace game

/*
 * Turns the wheel-side speed from the transmission into engine torque, then works out the throttle
 * load and the engine speed that the display shows. The torque is taken before the shift and the
 * load change currentRpm.
 */
#include "car/Engine.h"

#include <algorithm>
#include <cmath>

#include "car/CarController.h"

namespace game {

float Engine::getPowerAtRpm(float rpm) const {
    if (powerArray.size() < 2)
        return powerArray.empty() ? 0.0f : powerArray[0];
    // Loading checks the array's length against maxRpm; the clamp only keeps odd values safe.
    const int last = static_cast<int>(powerArray.size()) - 2;
    const int i = std::clamp(static_cast<int>(std::floor(rpm / 1000.0f)), 0, last);
    const float t = std::fmod(currentRpm, 1000.0f) / 1000.0f;
    // With the default curve, 2500 rpm gives i = 2 and t = 0.5, so the result is 60 + 0.5 * 80 =
    // 100 kW.
    return powerArray[static_cast<std::size_t>(i)] +
           t * powerArray[static_cast<std::size_t>(i) + 1];
}

void Engine::Main(CarController& c) {
    Transmission& tr = c.transmission;
    if (hasTurbine)
        turbine.Main(*this, c.stepTime());
    currentRpm = std::clamp(std::fabs(tr.toEngineRpm), minRpm, maxRpm);
    // 9549 converts kW and rpm to N*m, and the added 1 keeps the divisor above zero. With the
    // default curve, 60 kW at 2000 rpm gives about 286 N*m.
    tr.fromEngineTorque = getPowerAtRpm(currentRpm) * 9549.0f / (currentRpm + 1.0f);
    if (hasTurbine)
        tr.fromEngineTorque *= 1.0f + turbine.rpm / turbine.maxRpm * turbine.powerModifier;
    if (tr.isShifting)
        currentRpm = minRpm;
    // Without any speed gain lag is 0.2, which makes full load at full throttle. A gain of 0.1 m/s
    // at half of maxRpm leaves 0.15, so load is 0.75.
    const float lag = 0.2f - (c.speed - c.previousSpeed) * (1.0f - currentRpm / maxRpm);
    load = std::max(0.0f, std::clamp(5.0f * lag, 0.0f, 1.0f) * c.inputs.yAxis);
    if (lag > 0 && c.inputs.direction != 0)
        currentRpm += 2000.0f / (c.speed * c.speed + 2.0f) * load;
    currentRpm = std::min(currentRpm, maxRpm);
}

}  // namespace game

/*
 * Stops at once when the engine is not above startRpm, otherwise closes part of the gap to the
 * engine's proportional speed: 1 percent in a 0.02 s step at the default 0.5.
 */
#include "car/Turbine.h"

#include <algorithm>

#include "car/Engine.h"

namespace game {

void Turbine::Main(const Engine& engine, float dt) {
    if (!(engine.currentRpm > startRpm)) {
        rpm = 0;
        return;
    }
    const float target = engine.currentRpm * maxRpm / engine.maxRpm;
    rpm += (target - rpm) * std::clamp(dt * spinupSpeedMod, 0.0f, 1.0f);
    rpm = std::min(rpm, maxRpm);
}

}  // namespace game

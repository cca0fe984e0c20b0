/*
 * Maps the engine's share of its top speed onto the exhaust particles: at half speed the start
 * speed is 3, the grey about 0.43, the alpha 0.57 and the rate 12.5.
 */
#include "car/Smoke.h"

#include "car/CarController.h"

namespace game {

void Smoke::Main(CarController& c) {
    ew::ParticleSystem* ps = exhaust.get();
    if (ps == nullptr)
        return;
    const float f = c.engine.currentRpm / c.engine.maxRpm;
    ps->startSpeed = 4 * f + 1;
    const float g = 0.6f - f / 3;
    ps->startColor = ew::Color{g, g, g, 1 - g};
    ps->emissionRate = 25 * f;
}

}  // namespace game

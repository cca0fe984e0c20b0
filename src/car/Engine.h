#pragma once
// The car's engine: a power curve in kW every 1000 rpm, idle and top speed, an optional
// turbocharger, and the throttle load that revs it up when the car does not gain speed.
#include <vector>

#include "car/Turbine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"

namespace game {

class CarController;

struct Engine {
    float maxRpm = 4200;  // highest engine speed
    float currentRpm = 0;
    float minRpm = 700;  // idle
    float load = 0;      // throttle load 0..1
    bool hasTurbine = false;
    ew::Ref<ew::AudioSource> sound;
    Turbine turbine;
    // kW at 0, 1000, 2000 ... rpm; needs floor(maxRpm / 1000) + 2 entries.
    std::vector<float> powerArray{0, 30, 60, 80, 95, 105, 100};

    // kW. The fraction between entries comes from currentRpm, and the next entry is added in
    // proportion rather than blended towards.
    float getPowerAtRpm(float rpm) const;
    // Engine speed and torque of this step, from the transmission's wheel-side speed.
    void Main(CarController& controller);
};

}  // namespace game

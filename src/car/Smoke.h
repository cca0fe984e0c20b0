#pragma once
// Exhaust smoke: faster, darker and denser as the engine revs.
#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"

namespace game {

class CarController;

struct Smoke {
    ew::Ref<ew::ParticleSystem> exhaust;  // optional

    void Main(CarController& controller);
};

}  // namespace game

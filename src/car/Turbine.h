#pragma once
// The turbocharger of an engine: spins up with the engine and adds torque at speed.
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"

namespace game {

struct Engine;

struct Turbine {
    float rpm = 0;                // turbocharger speed
    float spinupSpeedMod = 0.5f;  // how fast it spins up, 0.2..2
    float maxRpm = 100000;        // highest turbocharger speed
    float startRpm = 0;           // engine speed above which it spins
    float powerModifier = 0.3f;   // extra torque fraction at full speed, 0.05..1
    ew::Ref<ew::AudioSource> sound;

    // Follows the engine's speed of the previous step over dt seconds.
    void Main(const Engine& engine, float dt);
};

}  // namespace game

/*
 * Eases the engine source's pitch toward a target taken from the engine speed, then sets its
 * volume outright; the whistle is set directly from the turbine's speed.
 */
#include "car/Sound.h"

#include <algorithm>
#include <cmath>

#include "car/CarController.h"
#include "platform/core/Time.h"

namespace game {

float Sound::wobble() {
    // xorshift32: the same wobble on every run of the same drive.
    seed ^= seed << 13;
    // A seed of 0 would stay 0 through all three shifts and fix the wobble at -0.1.
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (static_cast<float>(seed) / 4294967295.0f) * 0.2f - 0.1f;
}

void Sound::Main(CarController& c) {
    const Engine& e = c.engine;
    if (ew::AudioSource* source = e.sound.get()) {
        const float dt = c.stepTime();
        oldPitch = source->pitch();
        targetPitch =
            std::min((e.currentRpm - e.minRpm) / e.maxRpm * 1.5f + 1.0f + wobble(), 10.0f);
        const float timeScale = c.time().timeScale;
        float rate = targetPitch > oldPitch ? 8.0f : 5.0f;
        // Slow motion lowers the target and quickens the approach: at a time scale of 0.5 a target
        // of 2 becomes 1, at rate 15.
        if (timeScale < 0.9f) {
            targetPitch *= timeScale;
            rate = 15;
        }
        // The clamp stops a long step from overshooting: at rate 15 a step over 1/15 s lands on
        // the target.
        source->setPitch(oldPitch + (targetPitch - oldPitch) * std::clamp(dt * rate, 0.0f, 1.0f));
        targetVolume =
            std::fabs(c.inputs.yAxis) * 0.5f + 0.3f + (e.currentRpm - e.minRpm) / e.maxRpm * 0.5f;
        source->volume =
            std::clamp(targetVolume, 0.0f, 1.0f);  // a source plays at most at full volume
    }
    if (e.hasTurbine) {
        if (ew::AudioSource* whistle = e.turbine.sound.get()) {
            const float ratio = e.turbine.rpm / e.turbine.maxRpm;
            whistle->volume = ratio * 0.1f;
            whistle->setPitch(ratio * 0.5f + 0.1f);
        }
    }
}

}  // namespace game

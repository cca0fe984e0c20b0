/*
 * Advances a damped spring by one time step, using the caller's velocity as the only state kept
 * between calls.
 */
#include "platform/math/Mathf.h"

#include <cmath>

namespace ew::mathf {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // A zero, negative or NaN step leaves both position and velocity untouched, so a paused frame
    // does not disturb the motion.
    if (!(deltaTime > 0.0f)) {
        return current;
    }
    smoothTime = std::fmax(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Polynomial fit of exp(-x): cheap and stable for any step length.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Capping the remaining distance limits the pull towards the target; with the default infinite
    // maxSpeed the clamp changes nothing.
    const float maxChange = maxSpeed * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    // Never overshoot the real target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

}  // namespace ew::mathf

/*
 * Both functions divide by a length, so each first returns a neutral answer, the hit point itself
 * or a centred pan, when that length is close to 0.
 */
#include "combat/HitFrom.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/RigidBody.h"

namespace game {

namespace {
constexpr float kBackAlongFlight = 10;  // m
}

ew::Vec3 cameFrom(ew::Vec3 at, const ew::RigidBody* body) {
    if (body == nullptr)
        return at;
    const ew::Vec3 v = body->velocity();
    const float speed = v.length();
    if (speed < 1e-3f)
        return at;
    // The step back is 10 m at any speed: a hit at x = 5 flying at 20 m/s along +x gives x = -5.
    return at - v * (kBackAlongFlight / speed);
}

float panToward(ew::Vec3 listener, ew::Vec3 from, ew::Vec3 cameraRight) {
    const float dx = from.x - listener.x;
    const float dz = from.z - listener.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float r = std::sqrt(cameraRight.x * cameraRight.x + cameraRight.z * cameraRight.z);
    if (d < 1e-3f || r < 1e-3f || !std::isfinite(d) || !std::isfinite(r))
        return 0;
    // A sound 3 m right and 4 m ahead pans 3 / 5 = 0.6; the clamp trims rounding past 1.
    return std::clamp((dx * cameraRight.x + dz * cameraRight.z) / (d * r), -1.0f, 1.0f);
}

}  // namespace game

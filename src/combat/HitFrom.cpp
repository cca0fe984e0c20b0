#include "combat/HitFrom.h"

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
    return at - v * (kBackAlongFlight / speed);
}

}  // namespace game

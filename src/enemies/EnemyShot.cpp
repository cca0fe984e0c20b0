/*
 * Small steps that shooting enemies combine: aim the muzzle, launch a copy along it, then wait out
 * the cooldown through a flag the caller has cleared.
 */
#include "enemies/EnemyShot.h"

#include <algorithm>

#include "platform/physics/RigidBody.h"

namespace game {

ew::Routine shotCooldown(float seconds, bool& canShoot) {
    co_await ew::waitGameSeconds(seconds);
    canShoot = true;
}

void aimAbove(ew::Transform& muzzle, const ew::Vec3& target, float tiltDegrees) {
    muzzle.lookAt(target, ew::Vec3::up());
    const ew::Vec3 e = muzzle.eulerAngles();
    // Signed pitch; -90 is straight up, and the tilt must not carry it over the top.
    const float pitch = e.x > 180 ? e.x - 360 : e.x;
    // Negative pitch looks up, so raising the aim subtracts. Example with a tilt of 20: an angle
    // of 350 reads as -10 and becomes -30, while -80 would give -100 and is held at -90.
    muzzle.setEulerAngles({std::max(pitch - tiltDegrees, -90.0f), e.y, e.z});
}

ew::Object* fireProjectile(ew::Engine& engine, const ew::Prefab& projectile,
                           const ew::Transform& muzzle, float speed, bool gravityOff) {
    if (!projectile)
        return nullptr;
    ew::Object& copy = engine.instantiate(projectile, muzzle.position(), muzzle.rotation());
    if (auto* body = copy.getComponent<ew::RigidBody>()) {
        if (gravityOff)
            body->setUseGravity(false);
        // Velocity is set directly, so the projectile's mass does not change its launch speed.
        body->setVelocity(muzzle.forward() * speed);
    }
    return &copy;
}

}  // namespace game

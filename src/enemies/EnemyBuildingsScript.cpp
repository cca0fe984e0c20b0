/*
 * Turns a building toward its target and fires raised shots at it. Each frame measures the
 * distance, turns the building however far the target is, and, when in range and off cooldown,
 * aims the muzzle and launches. Death stops the update, hands the body to physics and starts a
 * timed switch-off.
 */
#include "enemies/EnemyBuildingsScript.h"

#include "enemies/EnemyShot.h"
#include "enemies/TurnTowardTarget.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace game {

void EnemyBuildingsScript::start() {
    if (!rb)
        rb = object().getComponent<ew::RigidBody>();
    if (!col)
        col = object().getComponent<ew::Collider>();
}

void EnemyBuildingsScript::update() {
    if (isDead || !target)
        return;
    const ew::Vec3 targetPos = target->transform().position();
    distanceFromTarget = ew::distance(transform().position(), targetPos);
    // Seen from the muzzle, but the building turns about its own vertical: a muzzle rotation as
    // reference made it lean and tumble.
    const ew::Vec3 from =
        ShootingPoint ? ShootingPoint->transform().position() : transform().position();
    turnTowardTarget(transform(), from, targetPos, time().deltaTime());

    if (distanceFromTarget < shootingRange && canShoot) {
        if (ShootingPoint) {
            ew::Transform& muzzle = ShootingPoint->transform();
            // The tilt does not add up over several shots, because the aim starts from a fresh
            // look at the target each time.
            aimAbove(muzzle, targetPos, kAimTilt);
            // Gravity is left as the prefab has it, so a shot with gravity on drops from the
            // raised aim in an arc.
            fireProjectile(engine(), ArrowPrefab, muzzle, arrowSpeed, false);
        }
        canShoot = false;
        startRoutine(ShootingDelay());
    }
}

ew::Routine EnemyBuildingsScript::ShootingDelay() {
    return shotCooldown(shootingDelay, canShoot);
}

void EnemyBuildingsScript::OnDeath() {
    isDead = true;
    // Gravity and contacts move the body only once it is no longer kinematic.
    if (rb)
        rb->setKinematic(false);
    if (col)
        col->setEnabled(false);
    startRoutine(deactivate());
}

ew::Routine EnemyBuildingsScript::deactivate() {
    co_await ew::waitGameSeconds(kFallSeconds);
    object().setActive(false);
}

}  // namespace game

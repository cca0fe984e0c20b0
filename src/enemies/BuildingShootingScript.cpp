/*
 * Fires from a fixed building. Each frame checks the target, measures the distance and, if the
 * cooldown flag allows it, shoots and starts the routine that sets the flag again. Death sets a
 * flag that stops this update, then runs the inherited blow-apart steps in this enemy's order.
 */
#include "enemies/BuildingShootingScript.h"

#include "enemies/EnemyShot.h"
#include "game_state/SoundManager.h"
#include "platform/core/Engine.h"

namespace game {

void BuildingShootingScript::update() {
    if (isDead || !target || !target->activeInHierarchy())
        return;
    if (!targetStats_.hasHealth(target))
        return;

    const ew::Vec3 targetPos = target->transform().position();
    distanceFromTarget = ew::distance(transform().position(), targetPos);
    if (distanceFromTarget < shootingRange && canShoot) {
        if (ShootingPoint) {
            ew::Transform& muzzle = ShootingPoint->transform();
            // Aimed first, because the projectile and the flash take their position and rotation
            // from the muzzle.
            muzzle.lookAt(targetPos, ew::Vec3::up());
            fireProjectile(engine(), ArrowPrefab, muzzle, arrowSpeed, true);
            if (MuzzleFlash)
                engine().instantiate(MuzzleFlash, muzzle.position(), muzzle.rotation());
        }
        if (SoundManager* sm = SoundManager::instance()) {
            SoundManager::PlayOnce(sm->CannonSource, sm->cannonShooting);
        }
        // Cleared until the routine sets it again: with a delay of 2, the next shot comes 2 s
        // later at the earliest.
        canShoot = false;
        startRoutine(ShootingDelay());
    }
}

ew::Routine BuildingShootingScript::ShootingDelay() {
    return shotCooldown(shootingDelay, canShoot);
}

void BuildingShootingScript::OnDeath() {
    isDead = true;
    switchOffFirstCollider();
    showExplosion();
    reveal(Coin);
    pushLooseParts(blowSpeed);
    playOnMisc(DeathSound::BuildingDestruction);
    startDissolve();
}

}  // namespace game

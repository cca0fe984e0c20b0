/*
 * Runs a per-frame chain of checks, turn, drive and shoot, where the distance measured first
 * decides the driving and the driving decides whether a shot may go. update clears canShoot with
 * each shot and hands it to the cooldown routine, while isDead, set at death, ends the chain.
 */
#include "enemies/MechanicalAIShooting.h"

#include "enemies/EnemyShot.h"
#include "enemies/TurnTowardTarget.h"
#include "game_state/SoundManager.h"
#include "platform/core/Engine.h"

namespace game {

void MechanicalAIShooting::update() {
    if (isDead || !target || !target->activeInHierarchy())
        return;
    if (!targetStats_.hasHealth(target) || resultScreenShown())
        return;

    const ew::Vec3 targetPos = target->transform().position();
    ew::Transform& self = transform();
    distanceFromTarget = ew::distance(self.position(), targetPos);
    const float dt = time().deltaTime();
    turnTowardTarget(self, self.position(), targetPos, dt);
    if (!isFixed) {
        if (distanceFromTarget > StopingDistance) {
            self.setPosition(ew::moveTowards(self.position(), targetPos, TranslationSpeed * dt));
            isMoving = true;
        } else {
            isMoving = false;
        }
    }
    // A moving machine holds its fire: with the defaults one 8 m away is within range 10 but still
    // driving, so it shoots only once it has stopped within 5 m. A fixed machine never sets
    // isMoving, so range alone decides.
    if (distanceFromTarget < shootingRange && !isMoving && canShoot) {
        if (ShootingPoint) {
            ew::Transform& muzzle = ShootingPoint->transform();
            aimAbove(muzzle, targetPos, kAimTilt);
            fireProjectile(engine(), ArrowPrefab, muzzle, arrowSpeed, false);
        }
        if (SoundManager* sm = SoundManager::instance()) {
            SoundManager::PlayOnce(sm->CannonSource, sm->cannonShooting);
        }
        canShoot = false;
        startRoutine(ShootingDelay());
    }
}

ew::Routine MechanicalAIShooting::ShootingDelay() {
    return shotCooldown(shootingDelay, canShoot);
}

void MechanicalAIShooting::OnDeath() {
    isDead = true;
    switchOffFirstCollider();
    showExplosion();
    reveal(Coin);
    pushLooseParts(kDeathPush);
    startDissolve();
    playOnMisc(DeathSound::RampDestroy);
}

}  // namespace game

/*
 * Runs an archer from waiting through alert to death. Each frame measures the distance to a target
 * that still has health and switches the alert state; becoming alert starts a repeating timer that
 * calls the shot independently of the frame update. The shot tests life, health and the result
 * screen again itself, because the timer goes on after an alert ends. Death clears the flag that
 * both paths test first and hands the body to the dissolve.
 */
#include "enemies/ArcherEnemyController.h"

#include "enemies/DissolveOnDeath.h"
#include "enemies/TurnTowardTarget.h"
#include "game_state/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"

namespace game {

void ArcherEnemyController::start() {
    DOD = object().getComponent<DissolveOnDeath>();
    if (alertRange == 0)
        alertRange = kDefaultRange;
    if (dangerZone == 0)
        dangerZone = kDefaultRange;
    // Taken after the defaults are filled in, so the first-alert test compares with the range
    // really in use.
    saveRange = alertRange;
    if (!animator)
        animator = object().getComponent<ew::Animator>();
}

void ArcherEnemyController::update() {
    if (!alive || !target || !targetStats_.hasHealth(target))
        return;
    const ew::Vec3 targetPos = target->transform().position();
    distance = ew::distance(transform().position(), targetPos);

    // Example with both ranges at 10: the alert starts below 10 m and widens the range to 20, so
    // distance ends it only beyond 20 m. Later alerts then start below 20 m.
    if (!alert && detect && distance < alertRange && alive) {
        // Only the first alert finds the range unchanged; it stays extended for good.
        if (alertRange == saveRange)
            alertRange += dangerZone;
        if (animator)
            animator->setBool(kAlertParam, true);
        alert = true;
        // Never cancelled: every alert adds one more schedule.
        invokeRepeating(firstShootTime, ShootInterval, [this] { Shoot(); });
    } else if (distance > alertRange) {
        alert = false;
        if (animator)
            animator->setBool(kAlertParam, false);
    }

    if (alert)
        turnTowardTarget(transform(), transform().position(), targetPos, time().deltaTime());
}

void ArcherEnemyController::Shoot() {
    if (!alive || !target || !targetStats_.hasHealth(target) || resultScreenShown())
        return;
    if (animator)
        animator->setTrigger(kShootParam);
    if (!arrows || !ejectionPoint)
        return;
    ew::Object& copy = engine().instantiate(arrows, ejectionPoint->transform().position(),
                                            ejectionPoint->transform().rotation());
    // Turned after creation, so the impulse follows the line from the muzzle to the target instead
    // of the muzzle's own facing.
    copy.transform().lookAt(target->transform().position(), ew::Vec3::up());
    if (auto* body = copy.getComponent<ew::RigidBody>()) {
        // An impulse changes speed by its size divided by the mass, so a heavier arrow leaves more
        // slowly.
        body->addForce(copy.transform().forward() * kArrowImpulse, ew::ForceMode::Impulse);
    }
}

void ArcherEnemyController::OnDeath() {
    if (animator)
        animator->setBool(kDiedParam, true);
    // An object holds one rigid body; a scene that gave the archer one gets it set up instead.
    auto* body = object().getComponent<ew::RigidBody>();
    if (body == nullptr)
        body = &object().addComponent<ew::RigidBody>();
    body->setMass(kDeadMass);
    body->setUseGravity(true);
    body->setKinematic(true);
    alive = false;
    alert = false;
    if (SoundManager* sm = SoundManager::instance()) {
        SoundManager::PlayOnce(sm->Misc, sm->EnemyDeathSound);
    }
    // The same routine that DisolveOnDeath() starts; it runs on the dissolve component and ends by
    // switching the object off.
    if (DOD)
        DOD->startRoutine(DOD->DesolveBodyParts());
}

}  // namespace game

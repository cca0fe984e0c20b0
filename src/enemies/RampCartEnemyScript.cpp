/*
 * Chases by distance bands: beyond Range the cart stays idle, down to StopDistance it turns and
 * drives, and closer it only turns. With the defaults it idles at 12 m, drives at 6 m and just
 * turns at 1.5 m. Death sets isDead, which ends the chase.
 */
#include "enemies/RampCartEnemyScript.h"

#include "enemies/TurnTowardTarget.h"
#include "platform/core/Time.h"

namespace game {

void RampCartEnemyScript::update() {
    if (isDead || !target || !target->activeInHierarchy())
        return;
    if (!targetStats_.hasHealth(target) || resultScreenShown())
        return;

    const ew::Vec3 targetPos = target->transform().position();
    ew::Transform& self = transform();
    const float d = ew::distance(self.position(), targetPos);
    if (d > Range)
        return;
    const float dt = time().deltaTime();
    turnTowardTarget(self, self.position(), targetPos, dt);
    if (d > StopDistance)
        self.setPosition(ew::moveTowards(self.position(), targetPos, speed * dt));
}

void RampCartEnemyScript::OnDeath() {
    isDead = true;
    switchOffFirstCollider();
    showExplosion();
    reveal(Coin);
    pushLooseParts(blowSpeed);
    startDissolve();
    playOnMisc(DeathSound::RampDestroy);
}

}  // namespace game

/*
 * Turns the player's entry into a delayed blast and at most one hit. The entry starts the timer,
 * the timer raises ApplyDamage, and the next stay callback for the player spends it.
 */
#include "enemies/MinesTriggerScript.h"

#include "combat/CombatMessages.h"
#include "combat/HitReceiver.h"
#include "platform/physics/Collider.h"

namespace game {

void MinesTriggerScript::onTriggerEnter(ew::Collider& other) {
    if (hitReceiver(other).compareTag("Player"))
        startRoutine(BlastMine());
}

void MinesTriggerScript::onTriggerStay(ew::Collider& other) {
    ew::Object& hit = hitReceiver(other);
    if (!ApplyDamage || !hit.compareTag("Player"))
        return;
    ew::sendMessage(hit, msg::HitFrom{transform().position()});
    ew::sendMessage(hit, msg::TakeDamage{damage});
    // The blast has already queued a switch-off 2 s after it; this shorter one gets there first,
    // 0.1 s after the hit.
    startRoutine(Deactivate(kOffAfterDamage));
    ApplyDamage = false;
    spent_ = true;
}

ew::Routine MinesTriggerScript::BlastMine() {
    co_await ew::waitGameSeconds(timeToBlast);
    if (BlastParticles)
        BlastParticles->setActive(true);
    // A blast after the damage was dealt (a second entry) stays harmless.
    ApplyDamage = !spent_;
    startRoutine(Deactivate(kOffAfterBlast));
}

ew::Routine MinesTriggerScript::Deactivate(float time) {
    co_await ew::waitGameSeconds(time);
    object().setActive(false);
}

}  // namespace game

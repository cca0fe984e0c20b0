/*
 * Deals repeated damage while an enemy stays in the trigger. A contact disarms the box and starts
 * ApplyDamageRoutine, which waits 0.2 s, sends the damage, reports the loss to its own object and
 * arms the box again.
 */
#include "dragon/PlayerHitBoxTrigger.h"

#include "combat/CombatMessages.h"
#include "combat/HitReceiver.h"
#include "combat/Stats.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace game {

void PlayerHitBoxTrigger::start() {
    applyDamage = true;
}

void PlayerHitBoxTrigger::onEnable() {
    applyDamage = true;
}

void PlayerHitBoxTrigger::onTriggerStay(ew::Collider& other) {
    ew::Object& hit = hitReceiver(other);
    if (!applyDamage || !hit.compareTag("Enemy"))
        return;
    startRoutine(ApplyDamageRoutine(ew::Ref<ew::Object>(hit)));
    applyDamage = false;
}

void PlayerHitBoxTrigger::onTriggerExit(ew::Collider& /*other*/) {
    applyDamage = true;
}

ew::Routine PlayerHitBoxTrigger::ApplyDamageRoutine(ew::Ref<ew::Object> other) {
    co_await ew::waitGameSeconds(0.2);
    // Delivered even if the box went off or the enemy left meanwhile; only a gone enemy is
    // skipped.
    if (ew::Object* target = other.get()) {
        const ew::Ref<Stats> stats = target->getComponent<Stats>();
        // Read before the message goes out, so the report carries the real loss: a drop from 30 to
        // 22 sends 8, whatever Damage asked for.
        const int before = stats ? stats->CurrentHealth : 0;
        ew::sendMessage(*target, msg::TakeDamage{Damage});
        const int lost = stats ? before - stats->CurrentHealth : 0;
        ew::sendMessage(object(), msg::DealtDamage{other, lost > 0 ? lost : 0});
    }
    applyDamage = true;
}

}  // namespace game

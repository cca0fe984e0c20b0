/*
 * Reports a contact to the player as two messages, first where the hit came from, then its damage.
 * The amount is read from the cart once at start, so later changes to its Damage do not arrive
 * here.
 */
#include "enemies/RampHitTrigger.h"

#include "combat/CombatMessages.h"
#include "combat/HitReceiver.h"
#include "enemies/RampCartEnemyScript.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"

namespace game {

void RampHitTrigger::start() {
    col = object().getComponent<ew::BoxCollider>();
    if (auto* cart = object().getComponentInParent<RampCartEnemyScript>())
        damage_ = cart->Damage;
}

void RampHitTrigger::onTriggerEnter(ew::Collider& other) {
    ew::Object& hit = hitReceiver(other);
    if (!hit.compareTag("Player"))
        return;
    // The colliders of one body enter together: one hit, not one per collider.
    const std::uint64_t step = time().physicsStepCount;
    // Both parts must match: two entries of one object in step 100 hit once, but entries in steps
    // 100 and 101 hit twice.
    if (lastHit_.get() == &hit && lastHitStep_ == step)
        return;
    lastHit_ = ew::Ref<ew::Object>(hit);
    lastHitStep_ = step;
    ew::sendMessage(hit, msg::HitFrom{transform().position()});
    ew::sendMessage(hit, msg::TakeDamage{damage_});
}

void RampHitTrigger::EnableTrigger() {
    if (col)
        col->setEnabled(true);
}

void RampHitTrigger::DisableTrigger() {
    if (col)
        col->setEnabled(false);
}

}  // namespace game

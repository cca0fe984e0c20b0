#include "enemies/RampHitTrigger.h"

#include "combat/CombatMessages.h"
#include "enemies/RampCartEnemyScript.h"
#include "platform/physics/BoxCollider.h"

namespace game {

void RampHitTrigger::start() {
    col = object().getComponent<ew::BoxCollider>();
    if (auto* cart = object().getComponentInParent<RampCartEnemyScript>())
        damage_ = cart->Damage;
}

void RampHitTrigger::onTriggerEnter(ew::Collider& other) {
    if (other.object().compareTag("Player"))
        ew::sendMessage(other.object(), msg::TakeDamage{damage_});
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

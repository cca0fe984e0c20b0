/*
 * Takes a shell from creation to removal: a timed destroy set at start bounds its life, and the
 * first contact that counts ends it sooner. Contacts with enemies leave it unspent, so it can
 * still hit something behind them.
 */
#include "enemies/AmmoTriggerScript.h"

#include "combat/CombatMessages.h"
#include "combat/HitFrom.h"
#include "combat/HitReceiver.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace game {

void AmmoTriggerScript::start() {
    engine().destroy(object(), kLifeSeconds);
}

void AmmoTriggerScript::onTriggerEnter(ew::Collider& other) {
    if (spent_)
        return;
    ew::Object& hit = hitReceiver(other);
    if (hit.compareTag("Player")) {
        spent_ = true;
        // The direction message goes out ahead of the damage message it belongs to.
        ew::sendMessage(hit, msg::HitFrom{cameFrom(transform().position(),
                                                   object().getComponent<ew::RigidBody>())});
        ew::sendMessage(hit, msg::TakeDamage{damage});
        if (Explosion) {
            engine().instantiate(Explosion, transform().position(), transform().rotation());
        }
        engine().destroy(object());
    } else if (!hit.compareTag("Enemy")) {
        spent_ = true;
        engine().destroy(object());
    }
}

}  // namespace game

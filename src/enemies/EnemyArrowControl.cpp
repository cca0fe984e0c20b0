/*
 * Carries an arrow from launch to removal. The lifetime timer and a contact with something that is
 * neither player nor enemy end in the same removal, which takes effect once. A player hit goes
 * another way: the arrow becomes a child of the struck collider's object, sends its damage, and
 * shortly afterwards loses its rigid body.
 */
#include "enemies/EnemyArrowControl.h"

#include "combat/CombatMessages.h"
#include "combat/HitFrom.h"
#include "combat/HitReceiver.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"

namespace game {

void EnemyArrowControl::start() {
    rgb = object().getComponent<ew::RigidBody>();
    trail_ = object().getComponentInChildren<ew::ParticleSystem>(true);
    // A hit does not cancel this timer, so an arrow that has stuck is also removed at destroyTime.
    invokeAfter(destroyTime, [this] { Dest(); });
    used = false;
}

void EnemyArrowControl::onTriggerEnter(ew::Collider& other) {
    if (used || removed_)
        return;
    ew::Object& hit = hitReceiver(other);
    if (hit.compareTag("Player")) {
        invokeAfter(kStickDelay, [this] { penetrateArrow(); });
        object().setParent(&other.object(), true);  // sticks in the part it hit
        if (trail_)
            trail_->stop();
        // The direction is read while the body still exists; penetrateArrow() destroys it after
        // kStickDelay.
        ew::sendMessage(hit, msg::HitFrom{cameFrom(transform().position(), rgb.get())});
        ew::sendMessage(hit, msg::TakeDamage{damage});
        used = true;
    } else if (!hit.compareTag("Enemy")) {
        Dest();
    }
}

void EnemyArrowControl::penetrateArrow() {
    if (ew::RigidBody* body = rgb.get()) {
        body->setVelocity(ew::Vec3::zero());
        body->setKinematic(true);
        engine().destroy(*body);
    }
}

void EnemyArrowControl::Dest() {
    if (removed_)
        return;
    removed_ = true;
    engine().destroy(object());
}

}  // namespace game

#include "dragon/DragonFireScript.h"

#include "combat/CombatMessages.h"
#include "combat/HitReceiver.h"
#include "combat/Stats.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"

namespace game {

namespace {
constexpr float kLifeSeconds = 5.0f;
constexpr float kAfterBurstSeconds = 1.0f;
}  // namespace

void DragonFireScript::awake() {
    engine().destroy(object(), kLifeSeconds);
}

void DragonFireScript::update() {
    transform().translate(ew::Vec3{0, 0, speed}, ew::Space::Self);
}

void DragonFireScript::onCollisionEnter(const ew::Collision& collision) {
    // Two contacts in one physics step must not burst twice.
    if (spent)
        return;
    if (collision.other != nullptr && collision.other->compareTag("Player"))
        return;
    spent = true;

    if (ExplosionParticles) {
        engine().instantiate(ExplosionParticles, transform().position(), transform().rotation());
    }
    engine().destroy(object(), kAfterBurstSeconds);
    if (ew::Collider* own = object().getComponent<ew::Collider>())
        own->setEnabled(false);
    ew::PhysicsWorld* physics = ew::PhysicsWorld::of(engine());
    if (collision.contacts.empty() || physics == nullptr)
        return;

    // The sweep runs along the world's forward axis whatever way the fireball flew; a collider
    // already inside the sphere at the contact point counts too. The ground takes no damage,
    // so the sweep leaves it out.
    const auto hits = physics->sphereCastAll(collision.contacts.front().point, Range,
                                             ew::Vec3::forward(), ew::PhysicsWorld::kInfinity,
                                             ew::layers::kDefaultRaycastMask, false, false);
    for (const ew::RaycastHit& hit : hits) {
        // Once per collider: a character with several colliders in the band is hit for each.
        // A collider no character owns keeps the sweep's own answer, its body's object.
        ew::Object* target = hit.object;
        if (hit.collider != nullptr) {
            ew::Object& receiver = hitReceiver(*hit.collider);
            if (receiver.getComponent<Stats>() != nullptr)
                target = &receiver;
        }
        if (target != nullptr && target->compareTag("Enemy")) {
            ew::sendMessage(*target, msg::TakeDamage{Damage});
        }
    }
}

}  // namespace game

#include "combat/HitReceiver.h"

#include "combat/Stats.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace game {

ew::Object& hitReceiver(ew::Collider& hit) {
    ew::Object& own = hit.object();
    if (hit.isTrigger())
        return own;
    for (ew::Object* o = &own; o != nullptr; o = o->parent()) {
        if (o->getComponent<Stats>() != nullptr)
            return *o;
        if (o->getComponent<ew::RigidBody>() != nullptr)
            break;  // a body of its own ends the character here
    }
    return own;
}

}  // namespace game

/*
 * Ties a collider to the physics world through state_, the handle held while it is registered.
 * Enabling registers it; disabling, destroying or destruction removes it. Setters store their
 * value and notify the world only while that handle is set.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldImpl.h"

namespace ew {

Collider::~Collider() {
    leaveWorld();
}

void Collider::setTrigger(bool trigger) {
    if (isTrigger_ == trigger)
        return;
    isTrigger_ = trigger;
    if (state_ != nullptr)
        world_->impl().colliderChanged(*state_);
}

void Collider::setHearsBodiesOnly(bool only) {
    if (hearsBodiesOnly_ == only)
        return;
    hearsBodiesOnly_ = only;
    if (state_ != nullptr)
        world_->impl().colliderChanged(*state_);
}

void Collider::setCenter(const Vec3& center) {
    center_ = center;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (state_ != nullptr)
        world_->impl().colliderChanged(*state_);
}

RigidBody* Collider::attachedRigidBody() const {
    for (const Object* o = &object(); o != nullptr; o = o->parent()) {
        for (std::size_t i = 0, n = o->componentCount(); i < n; ++i) {
            auto* rb = dynamic_cast<RigidBody*>(&o->componentAt(i));
            // An inactive or disabled body does not end the search; later components, then the
            // parents, are still tried.
            if (rb != nullptr && rb->isActiveAndEnabled())
                return rb;
        }
    }
    return nullptr;
}

void Collider::onEnable() {
    // Registering twice would overwrite the handle that removal needs.
    if (state_ != nullptr)
        return;
    world_ = PhysicsWorld::of(engine());
    if (world_ != nullptr)
        state_ = world_->impl().addCollider(*this);
}

void Collider::onDisable() {
    leaveWorld();
}

void Collider::onDestroy() {
    leaveWorld();
}

void Collider::leaveWorld() {
    if (state_ == nullptr)
        return;
    world_->impl().removeCollider(*state_);
    // Clearing the handle makes repeat calls harmless, as onDisable, onDestroy and the destructor
    // may each get here.
    state_ = nullptr;
}

}  // namespace ew

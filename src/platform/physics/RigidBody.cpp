/*
 * Holds a body's settings and passes them to its Bullet counterpart while it has one. The pointer
 * state_ decides every path: it is set in onEnable and cleared by leaveWorld. With it, calls act
 * on the Bullet body; without it, settings are only stored, velocities gather in pending fields
 * and moves go straight to the transform. Kinematic bodies ignore forces.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"

namespace ew {

namespace {
// Keeps the mass above zero, as addForce divides by it.
constexpr float kMinMass = 1e-6f;  // kg
}

RigidBody::~RigidBody() {
    // Disabling, destroying and destruction all end in leaveWorld; whichever comes first does the
    // work and the rest find state_ null.
    leaveWorld();
}

void RigidBody::onEnable() {
    if (state_ != nullptr)
        return;
    world_ = PhysicsWorld::of(engine());
    // Without a physics world state_ stays null, and the body goes on working with its stored
    // values.
    if (world_ != nullptr)
        state_ = world_->impl().addBody(*this);
}

void RigidBody::onDisable() {
    leaveWorld();
}

void RigidBody::onDestroy() {
    leaveWorld();
}

void RigidBody::leaveWorld() {
    if (state_ == nullptr)
        return;
    world_->impl().removeBody(*state_);
    // Cleared so that a second call cannot remove the same state twice and a later onEnable can
    // add the body again.
    state_ = nullptr;
}

void RigidBody::setMass(float kg) {
    mass_ = kg > kMinMass ? kg : kMinMass;  // NaN lands here too
    if (state_ != nullptr)
        world_->impl().applyBodySettings(*state_);
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (state_ != nullptr)
        world_->impl().applyBodySettings(*state_);
}

void RigidBody::setKinematic(bool on) {
    if (kinematic_ == on)
        return;
    kinematic_ = on;
    if (state_ != nullptr)
        world_->impl().applyBodySettings(*state_);
}

void RigidBody::setDrag(float perSecond) {
    // Negative values and NaN both become 0.
    drag_ = perSecond > 0 ? perSecond : 0;
    if (state_ != nullptr)
        world_->impl().applyBodySettings(*state_);
}

void RigidBody::setAngularDrag(float perSecond) {
    angularDrag_ = perSecond > 0 ? perSecond : 0;
    if (state_ != nullptr)
        world_->impl().applyBodySettings(*state_);
}

void RigidBody::setConstraints(unsigned freezeFlags) {
    // Bits outside the known freeze flags are dropped.
    constraints_ = freezeFlags & freeze::kAll;
    if (state_ != nullptr)
        world_->impl().applyBodySettings(*state_);
}

Vec3 RigidBody::velocity() const {
    return state_ != nullptr ? detail::toEw(state_->rb->getLinearVelocity()) : pendingVelocity_;
}

void RigidBody::setVelocity(const Vec3& v) {
    if (state_ == nullptr) {
        pendingVelocity_ = v;
        return;
    }
    if (!state_->dynamic)
        return;  // a kinematic body's velocity comes from its moves
    state_->rb->setLinearVelocity(detail::toBt(v));
    // Bullet does not move a sleeping body, so without waking it the new velocity would have no
    // effect.
    state_->rb->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return state_ != nullptr ? detail::toEw(state_->rb->getAngularVelocity())
                             : pendingAngularVelocity_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (state_ == nullptr) {
        pendingAngularVelocity_ = w;
        return;
    }
    if (!state_->dynamic)
        return;
    state_->rb->setAngularVelocity(detail::toBt(w));
    state_->rb->activate(true);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (kinematic_)
        return;
    // An impulse of 10 on a 2 kg body adds 5 m/s to the pending velocity, using the mass at the
    // time of the call. Force and Acceleration act over a step, so they are dropped here.
    if (state_ == nullptr) {
        // Not in the world yet: only the instant modes have an effect to keep.
        if (mode == ForceMode::Impulse)
            pendingVelocity_ += force / mass_;
        if (mode == ForceMode::VelocityChange)
            pendingVelocity_ += force;
        return;
    }
    btRigidBody& rb = *state_->rb;
    const btVector3 f = detail::toBt(force);
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass again when it integrates, so an acceleration of 3 on 2 kg
            // goes in as a force of 6.
            rb.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // The linear factor is 0 on frozen axes. Setting the velocity directly bypasses
            // Bullet's own use of it, so it is applied by hand.
            rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor());
            break;
    }
    rb.activate(true);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (kinematic_)
        return;
    if (state_ == nullptr) {
        // Before the body has joined, the point is ignored and only the linear part is kept.
        addForce(force, mode);
        return;
    }
    btRigidBody& rb = *state_->rb;
    const btVector3 f = detail::toBt(force);
    // Bullet wants the lever arm from the centre of mass in world axes, not a world point.
    const btVector3 rel = detail::toBt(worldPoint) - rb.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            rb.applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            rb.applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            rb.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            // The mass cancels out for the linear part, so the centre of mass changes speed by f,
            // while the lever arm adds spin.
            rb.applyImpulse(f * mass_, rel);
            break;
    }
    rb.activate(true);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (kinematic_)
        return;
    if (state_ == nullptr) {
        // An impulse would need the inertia tensor, which is read from the Bullet body, so only a
        // direct velocity change can be kept.
        if (mode == ForceMode::VelocityChange)
            pendingAngularVelocity_ += torque;
        return;
    }
    btRigidBody& rb = *state_->rb;
    const btVector3 t = detail::toBt(torque);
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the inverse inertia tensor gives the inertia, and inertia times angular
            // acceleration is the torque needed.
            rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

void RigidBody::movePosition(const Vec3& worldPosition) {
    if (state_ == nullptr) {
        transform().setPosition(worldPosition);
        return;
    }
    // Only records the target for the physics step to carry out. A second call before that step
    // replaces the first.
    state_->movePos = true;
    state_->moveTargetPos = detail::toBt(worldPosition);
}

void RigidBody::moveRotation(const Quat& worldRotation) {
    if (state_ == nullptr) {
        transform().setRotation(worldRotation);
        return;
    }
    state_->moveRot = true;
    // Normalized because a quaternion that is not unit length would not be a pure rotation.
    state_->moveTargetRot = detail::toBt(worldRotation.normalized());
}

bool RigidBody::isSleeping() const {
    // A state can exist before its body has joined the Bullet world, so inWorld is tested as well.
    return state_ != nullptr && state_->inWorld &&
           state_->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    if (state_ == nullptr || !state_->dynamic || !state_->inWorld || state_->vehicle)
        return;
    btRigidBody& rb = *state_->rb;
    // Both velocities are cleared first; otherwise the old motion would resume when the body
    // wakes.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    // Does nothing for kinematic bodies or before the body has a state.
    if (state_ != nullptr && state_->dynamic)
        state_->rb->activate(true);
}

}  // namespace ew

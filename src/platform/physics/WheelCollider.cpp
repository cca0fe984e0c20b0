/*
 * Holds a wheel's settings and reports what the last physics step left behind. onEnable registers
 * the wheel with the engine's physics world and keeps the state it gets back; while that pointer
 * is null, rpm reads 0 and setters only store their value. Radius, travel and centre are built
 * into the Bullet vehicle, so their setters ask for a rebuild through tuningChanged. Spring,
 * damper and grip are read at each step and need none.
 */
#include "platform/physics/WheelCollider.h"

#include <algorithm>

#include "platform/math/Mathf.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldImpl.h"

namespace ew {

WheelCollider::WheelCollider(float radius, float suspensionDistance) {
    setRadius(radius);
    setSuspensionDistance(suspensionDistance);
}

WheelCollider::~WheelCollider() {
    leaveWorld();
}

void WheelCollider::setRadius(float radius) {
    radius_ = radius > 0 ? radius : 0;
    tuningChanged();
}

void WheelCollider::setSuspensionDistance(float metres) {
    suspensionDistance_ = metres > 0 ? metres : 0;
    tuningChanged();
}

void WheelCollider::setCenter(const Vec3& center) {
    center_ = center;
    tuningChanged();
}

void WheelCollider::setSuspension(const WheelSuspension& s) {
    suspension_ = {std::max(0.0f, s.spring), std::max(0.0f, s.damper)};
}

void WheelCollider::setFriction(const WheelFriction& f) {
    friction_ = {std::max(0.0f, f.grip), std::clamp(f.rollInfluence, 0.0f, 1.0f)};
}

float WheelCollider::rpm() const {
    return state_ != nullptr ? state_->rpm : 0;
}

bool WheelCollider::isGrounded() const {
    return state_ != nullptr && state_->grounded;
}

void WheelCollider::worldPose(Vec3& position, Quat& rotation) const {
    const detail::WheelState* s = state_;
    // A wheel without a live body or a built vehicle has no suspension to read, so it reports its
    // centre and the object's own rotation.
    if (s == nullptr || s->owner == nullptr || !s->owner->alive || !s->owner->vehicle ||
        s->index < 0 || s->index >= s->owner->vehicle->getNumWheels()) {
        position = transform().transformPoint(center_);
        rotation = transform().rotation();
        return;
    }
    const detail::BodyState& b = *s->owner;
    const btWheelInfo& info = b.vehicle->getWheelInfo(s->index);
    // rebuildVehicle sets the length to -1; until a step has read the new wheel, the rest length
    // stands in.
    const float length =
        s->suspensionLength >= 0 ? s->suspensionLength : info.m_suspensionRestLength1;
    const btTransform& chassis = b.rb->getWorldTransform();
    position = detail::toEw(chassis *
                            (info.m_chassisConnectionPointCS + info.m_wheelDirectionCS * length));
    // Applied from right to left: spin about the axle, steering about the up axis, then the
    // chassis rotation.
    rotation = (detail::toEw(chassis.getRotation()) *
                Quat::angleAxis(info.m_steering * mathf::kRad2Deg, Vec3::up()) *
                Quat::angleAxis(s->spin * mathf::kRad2Deg, Vec3::right()))
                   .normalized();
}

RigidBody* WheelCollider::attachedRigidBody() const {
    for (const Object* o = &object(); o != nullptr; o = o->parent()) {
        for (std::size_t i = 0, n = o->componentCount(); i < n; ++i) {
            auto* rb = dynamic_cast<RigidBody*>(&o->componentAt(i));
            if (rb != nullptr && rb->isActiveAndEnabled())
                return rb;
        }
    }
    return nullptr;
}

void WheelCollider::configureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                             int stepsAboveThreshold) {
    substepSpeedThreshold_ = speedThreshold;
    substepsBelow_ = std::max(1, stepsBelowThreshold);
    substepsAbove_ = std::max(1, stepsAboveThreshold);
}

void WheelCollider::onEnable() {
    if (state_ != nullptr)
        return;
    world_ = PhysicsWorld::of(engine());
    if (world_ != nullptr)
        state_ = world_->impl().addWheel(*this);
}

void WheelCollider::onDisable() {
    leaveWorld();
}

void WheelCollider::onDestroy() {
    leaveWorld();
}

// Disabling, destroying and the destructor all end here; clearing state_ turns the later calls
// into no-ops.
void WheelCollider::leaveWorld() {
    if (state_ == nullptr)
        return;
    world_->impl().removeWheel(*state_);
    state_ = nullptr;
}

void WheelCollider::tuningChanged() {
    if (state_ != nullptr)
        world_->impl().wheelChanged(*state_);
}

}  // namespace ew

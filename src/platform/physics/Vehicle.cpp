// Wheels on Bullet's ray-cast vehicle: suspension and tyre impulses per wheel ray, solved once
// per physics step just before the Bullet step.
#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WorldImpl.h"

namespace ew::detail {

namespace {

constexpr float kMinRadius = 0.01f;            // m
constexpr float kMaxSuspensionForce = 1.0e6f;  // N per wheel: no clamp in practice
constexpr float kAirSpinDecay = 0.99f;         // per step, for a wheel off the ground
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * mathf::kPi);

// The body's own parts and every trigger are invisible to its wheels.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const BodyState& body)
        : ClosestRayResultCallback(from, to), body_(body) {
        // Bullet's default ray test is off by centimetres on large boxes such as a ground slab.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy))
            return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)
            return false;
        if (o->getUserIndex() == kActorBody)
            return o->getUserPointer() != &body_;
        const auto* s = static_cast<const ColliderState*>(o->getUserPointer());
        return s->alive && s->owner != &body_;
    }
    const BodyState& body_;
};

}  // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
    WheelRay ray(from, to, body_);
    world_.rayTest(from, to, ray);
    if (!ray.hasHit())
        return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    // The vehicle drives on what it hits as on fixed ground.
    btRigidBody* hit = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
    return hit != nullptr ? hit : &btTypedConstraint::getFixedBody();
}

void WorldImpl::rebuildVehicle(BodyState& b) {
    b.vehicleDirty = false;
    b.vehicle.reset();
    std::erase_if(b.wheels, [&b](const WheelState* w) { return !w->alive || w->owner != &b; });
    if (b.wheels.empty()) {
        b.raycaster.reset();
        updateMassProps(b);  // may sleep again
        return;
    }
    if (!b.raycaster)
        b.raycaster = std::make_unique<WheelRaycaster>(world, b);
    btRaycastVehicle::btVehicleTuning tuning;
    b.vehicle = std::make_unique<btRaycastVehicle>(tuning, b.rb.get(), b.raycaster.get());
    b.vehicle->setCoordinateSystem(0, 1, 2);
    const Transform& body = b.body->transform();
    const Quat inv = body.rotation().inverse();
    const Vec3 origin = body.position();
    for (std::size_t i = 0; i < b.wheels.size(); ++i) {
        WheelState& w = *b.wheels[i];
        const WheelCollider& wc = *w.wheel;
        const Vec3 top = inv * (wc.transform().transformPoint(wc.center()) - origin);
        // Bullet's wheel axle points to -X so that its forward comes out as +Z.
        b.vehicle->addWheel(toBt(top), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            std::max(0.0f, wc.suspensionDistance()),
                            std::max(kMinRadius, wc.radius()), tuning, top.z > 0);
        w.index = static_cast<int>(i);
        w.sig = chainSig(wc.object(), &b.body->object());
        w.seen = clock;
        w.suspensionLength = -1;
    }
    updateMassProps(b);  // never sleeps with wheels
}

void WorldImpl::pushVehicle(BodyState& b, float dt) {
    // Bullet's suspension values are per kg of body.
    const float mass = b.dynamic ? std::max(1e-6f, b.body->mass()) : 1.0f;
    for (std::size_t i = 0; i < b.wheels.size(); ++i) {
        const WheelState& w = *b.wheels[i];
        const int index = static_cast<int>(i);
        if (!w.alive) {
            b.vehicle->applyEngineForce(0, index);
            b.vehicle->setBrake(0, index);
            continue;
        }
        const WheelCollider& wc = *w.wheel;
        btWheelInfo& info = b.vehicle->getWheelInfo(index);
        info.m_suspensionStiffness = wc.suspension().spring / mass;
        info.m_wheelsDampingCompression = wc.suspension().damper / mass;
        info.m_wheelsDampingRelaxation = wc.suspension().damper / mass;
        info.m_frictionSlip = wc.friction().grip;
        info.m_rollInfluence = wc.friction().rollInfluence;
        info.m_maxSuspensionForce = kMaxSuspensionForce;
        info.m_maxSuspensionTravelCm = std::max(0.0f, wc.suspensionDistance()) * 100.0f;
        const float radius = std::max(kMinRadius, wc.radius());
        float motor = wc.motorTorque();
        float brake = wc.brakeTorque();
        // Bullet takes either a drive force or a braking impulse per wheel.
        if (brake > 0) {
            if (std::fabs(motor) > brake) {
                motor = std::copysign(std::fabs(motor) - brake, motor);
                brake = 0;
            } else {
                motor = 0;
            }
        }
        b.vehicle->applyEngineForce(motor / radius, index);
        b.vehicle->setBrake(brake / radius * dt, index);
        b.vehicle->setSteeringValue(wc.steerAngle() * mathf::kDeg2Rad, index);
    }
    // Before the step rather than as a Bullet action after it: the wheel impulses then enter
    // this step's integration with gravity, so a car at rest reads a velocity of zero.
    b.vehicle->updateVehicle(dt);
}

void WorldImpl::readVehicle(BodyState& b, float dt) {
    const btRigidBody& rb = *b.rb;
    const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
    for (std::size_t i = 0; i < b.wheels.size(); ++i) {
        WheelState& w = *b.wheels[i];
        if (!w.alive)
            continue;
        const btWheelInfo& info = b.vehicle->getWheelInfo(static_cast<int>(i));
        w.grounded = info.m_raycastInfo.m_isInContact;
        if (w.grounded) {
            const btVector3& normal = info.m_raycastInfo.m_contactNormalWS;
            const float steer = info.m_steering;
            btVector3 forward = basis * btVector3(std::sin(steer), 0, std::cos(steer));
            forward -= normal * forward.dot(normal);
            const float len = forward.length();
            const btVector3 rel =
                info.m_raycastInfo.m_contactPointWS - rb.getCenterOfMassPosition();
            const float along =
                len > 1e-6f ? rb.getVelocityInLocalPoint(rel).dot(forward) / len : 0;
            w.rpm = along / info.m_wheelsRadius * kRadPerSecToRpm;
            w.suspensionLength = info.m_raycastInfo.m_suspensionLength;
        } else {
            w.rpm *= kAirSpinDecay;
            w.suspensionLength = info.m_suspensionRestLength1;
        }
        w.spin = std::fmod(w.spin + w.rpm / kRadPerSecToRpm * dt, 2.0f * mathf::kPi);
    }
}

}  // namespace ew::detail

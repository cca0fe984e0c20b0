/*
 * Keeps a Bullet world matched to the engine's objects. Registration gives each collider, body and
 * wheel a heap state and mostly sets dirty flags; flushStructure later turns those flags into
 * owners, shapes, compounds and world entries, in that order. A step flushes, pushes poses changed
 * by code into Bullet, simulates once, writes the results back to the transforms, then delivers
 * contact pairs and frees the states that died earlier. Chain signatures tell a move made by code
 * from one made by the simulation, so each pose written back must be signed again at once.
 */
#include "platform/physics/WorldImpl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"

namespace ew::detail {

namespace {

// Set on bodies and on separate collider objects alike. Bullet multiplies the two frictions by
// default, so a contact gets 0.6 * 0.6 = 0.36.
constexpr float kFriction = 0.6f;
constexpr float kSleepLinear = 0.1f;   // m/s
constexpr float kSleepAngular = 0.1f;  // rad/s
// Bullet reads mass 0 as immovable, so a simulated body needs at least this much.
constexpr float kMinMass = 1e-6f;      // kg
// Keeps a collider flattened by a zero size or scale from becoming a degenerate shape.
constexpr float kMinExtent = 1e-4f;    // m
constexpr float kBoxMargin = 0.04f;    // m, Bullet's default, shrunk for small boxes

// Mirrored objects have negative scale, while shape sizes must be positive.
Vec3 absVec(const Vec3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Takes |w| because q and -q are the same rotation. The limits amount to an offset below 1e-6 m
// and a turn of about 0.001 rad at most.
bool nearIdentity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12f &&
           std::fabs(std::fabs(t.getRotation().w()) - 1) < 1e-7f;
}

// Scales are recomputed from the transform chain, so rounding noise must not count as a resize. A
// change of sign does count.
bool sameScale(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
           std::fabs(a.z - b.z) < 1e-6f;
}

// Bullet damps by (1 - d)^dt; ours is max(0, 1 - drag * step) per step.
float bulletDamping(float drag) {
    // With a 0.02 s step and drag 1, perStep is 0.98 and the result is 1 - 0.98^50, about 0.636.
    // Bullet then applies (1 - 0.636)^0.02 = 0.98 per step, as wanted. Negative drag counts as 0.
    const float dt = Time::kFixedDeltaTime;
    const float perStep = 1.0f - std::max(0.0f, drag) * dt;
    // Drag of 50 or more at 0.02 s stops the body within one step. It also keeps a negative base
    // away from pow, which would give NaN.
    if (perStep <= 0)
        return 1.0f;
    return 1.0f - std::pow(perStep, 1.0f / dt);
}

// Closes the gaps left by removals, keeping the order, and renumbers the rest. A state's slot must
// equal its index, because the remove methods use it to find the owning pointer.
template <class T>
void compactSlots(std::vector<std::unique_ptr<T>>& v) {
    std::erase(v, nullptr);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i]->slot = i;
}

}  // namespace

// Skips static and kinematic objects that have not changed since their bounds were last computed,
// so a large still scene costs one comparison per object.
void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (o->isStaticOrKinematicObject()) {
            const int revision = o->getUpdateRevisionInternal();
            // User index 3 holds the revision the bounds were computed for. Bullet raises the
            // revision when the pose or shape is set, so nothing else may use this index on static
            // or kinematic objects.
            if (o->getUserIndex3() == revision)
                continue;
            o->setUserIndex3(revision);
        }
        if (m_forceUpdateAllAabbs || o->isActive())
            updateSingleAabb(o);
    }
}

// Derives velocities for the kinematic bodies on the watch list instead of walking every body. A
// body leaves the list once its pose and velocities have settled.
void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    auto still = [](const btRigidBody& body) {
        return body.getWorldTransform() == body.getInterpolationWorldTransform() &&
               body.getLinearVelocity().isZero() && body.getAngularVelocity().isZero() &&
               body.getInterpolationLinearVelocity().isZero() &&
               body.getInterpolationAngularVelocity().isZero();
    };
    // Each body's state is its own, so the order of the list does not matter.
    std::erase_if(kinematicWatch_, [&](BodyState* b) {
        btRigidBody& body = *b->rb;
        // A body that has become dynamic leaves before saveKinematicState could replace its own
        // velocity with a derived one.
        if (body.getActivationState() == ISLAND_SLEEPING || !body.isKinematicObject()) {
            b->watched = false;
            return true;
        }
        // Bullet takes the velocity from the interpolation pose to the current pose: 0.1 m in 0.02
        // s gives 5 m/s. The poses are then equal but the velocity is not zero, so the body stays
        // for another step, which brings it to 0 and lets it go.
        if (!still(body))
            body.saveKinematicState(timeStep);
        if (still(body)) {
            b->watched = false;
            return true;
        }
        return false;
    });
}

// Turns the gyroscopic term on just for bodies that spin. At zero angular velocity the term is
// zero, so leaving it out changes no result. The flags must be set before the base call, where the
// solver reads them.
void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& b = *m_nonStaticRigidBodies[i];
        const int flags = b.getFlags();
        if (b.getAngularVelocity().isZero()) {
            b.setFlags(flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        } else {
            b.setFlags(flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        }
    }
    btDiscreteDynamicsWorld::solveConstraints(info);
}

// Bullet's full pass matters when at least one body has a continuous collision threshold.
// Otherwise its remaining effects are done here: last step's predictive contacts are released and
// each hit fraction goes back to 1, meaning the whole motion is allowed.
void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        m_nonStaticRigidBodies[i]->setHitFraction(1);
}

// Does what Bullet's own pass does, damping and then predicting the pose, but reuses the last
// damping factor so that bodies with equal drag share one pow call.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    auto factor = [timeStep](Damping& d, float rate) {
        // The cache holds a single rate for linear and another for angular damping. Bodies that
        // alternate between two rates recompute each time, with the same result.
        if (d.rate != rate || d.step != timeStep)
            d = {rate, timeStep, std::pow(1 - rate, timeStep)};
        return d.factor;
    };
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& b = *m_nonStaticRigidBodies[i];
        if (b.isStaticOrKinematicObject())
            continue;
        // Written in place as Bullet does: setting them would count as a move of the body.
        const_cast<btVector3&>(b.getLinearVelocity()) *=
            factor(linearDamping_, b.getLinearDamping());
        const_cast<btVector3&>(b.getAngularVelocity()) *=
            factor(angularDamping_, b.getAngularDamping());
        b.predictIntegratedTransform(timeStep, b.getInterpolationWorldTransform());
    }
}

// Uses >= because a move stamped with the same clock value may have come after the look that set
// seen. The price is an extra signature comparison. Callers take false to mean that the old
// signature still holds.
bool movedSince(const Object& o, std::uint64_t seen) {
    return o.transform().movedAt() >= seen;
}

// Fingerprints the objects from one up to, but not including, stop. With a body's object as stop,
// the body's own motion leaves the signature alone and just movement relative to it shows. If from
// is stop, the result is the empty signature.
ChainSig chainSig(const Object& from, const Object* stop) {
    ChainSig s;
    for (const Object* o = &from; o != nullptr && o != stop; o = o->parent()) {
        s.versions += o->transform().version();
        // Multiplying after each xor makes the order of parents count. Keeping this apart from the
        // version sum lets pushPoses tell a re-parented object from one that merely moved.
        s.parents = (s.parents ^ reinterpret_cast<std::uintptr_t>(o->parent())) * 1099511628211ull;
    }
    return s;
}

WorldImpl::WorldImpl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Once a filter callback is set, Bullet no longer tests groups and masks itself when forming
    // pairs; pairFilter alone decides.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    dispatcher.setNearCallback(&WorldImpl::nearCallback);
    queryObject.setCollisionShape(&querySphere);
    // Room for a busy scene's pairs, so early steps do not grow these one by one.
    constexpr std::size_t kPairs = 512;
    for (auto* v : {&candidates, &touching, &previous, &enters, &stays, &exits, &collisions}) {
        v->reserve(kPairs);
    }
    contactPool.reserve(kPairs);
}

WorldImpl::~WorldImpl() {
    // Components that outlive the world must not call into it.
    for (auto& s : colliders) {
        // An empty slot is one whose state was removed and which compact has not closed yet.
        if (!s)
            continue;
        removeOwnObject(*s);
        s->collider->world_ = nullptr;
        s->collider->state_ = nullptr;
    }
    for (auto& b : bodies) {
        if (!b)
            continue;
        removeBodyFromWorld(*b);
        b->body->world_ = nullptr;
        b->body->state_ = nullptr;
    }
    for (auto& w : wheels) {
        if (!w)
            continue;
        w->wheel->world_ = nullptr;
        w->wheel->state_ = nullptr;
    }
    // Dead states are already out of the Bullet world.
}

// ---- registry ----

ColliderState* WorldImpl::addCollider(Collider& c) {
    // Nothing enters Bullet here; the next flush finds the owner, builds the shape and places it.
    // The state is a separate heap object, so the returned pointer stays good when the vector
    // grows or is compacted.
    auto owned = std::make_unique<ColliderState>();
    ColliderState& s = *owned;
    s.collider = &c;
    s.ref = Ref<Collider>(&c);
    // Colliders and bodies draw from one counter, so their ids do not clash with each other.
    s.id = nextId++;
    s.trigger = c.isTrigger();
    s.hearsBodiesOnly = c.hearsBodiesOnly();
    s.slot = colliders.size();
    colliders.push_back(std::move(owned));
    ++liveColliders;
    structureDirty = true;
    return &s;
}

void WorldImpl::removeCollider(ColliderState& s) {
    removeOwnObject(s);
    // A part has no object of its own in Bullet. It leaves the simulation when its body is rebuilt
    // without it.
    if (s.role == Role::Part && s.owner != nullptr && s.owner->alive) {
        s.owner->shapeDirty = true;
        structureDirty = true;
    }
    s.alive = false;
    s.collider = nullptr;
    // The state keeps its shape alive on the dead list, since the body's shape may point to it
    // until rebuildBody runs. The emptied slot stays in place so that the other slots remain
    // correct.
    deadColliders.push_back(std::move(colliders[s.slot]));
    needsCompact = true;
    structureDirty = true;
    --liveColliders;
}

void WorldImpl::colliderChanged(ColliderState& s) {
    s.trigger = s.collider->isTrigger();
    s.hearsBodiesOnly = s.collider->hearsBodiesOnly();
    // Any change counts as a shape change, so even a toggled trigger flag rebuilds and places the
    // collider again.
    s.shapeDirty = true;
    s.needsOwner = true;  // a trigger flag change changes its role
    structureDirty = true;
}

BodyState* WorldImpl::addBody(RigidBody& b) {
    auto owned = std::make_unique<BodyState>();
    BodyState& s = *owned;
    s.body = &b;
    s.ref = Ref<RigidBody>(&b);
    s.id = nextId++;
    // The null motion state means poses are copied by hand in pushPoses and writeBack. Mass 1 is a
    // placeholder until applyBodySettings sets the real one.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &emptyShape);
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    s.rb = std::make_unique<btRigidBody>(info);
    s.rb->setUserIndex(kActorBody);
    s.rb->setUserPointer(&s);
    s.dynamic = !b.isKinematic();
    applyBodySettings(s);
    if (s.dynamic) {
        // Must follow applyBodySettings, which zeroes the velocity of kinematic bodies. Pending
        // velocities are handed over once; a kinematic body drops them.
        s.rb->setLinearVelocity(toBt(b.pendingVelocity_));
        s.rb->setAngularVelocity(toBt(b.pendingAngularVelocity_));
    }
    b.pendingVelocity_ = {};
    b.pendingAngularVelocity_ = {};
    s.slot = bodies.size();
    bodies.push_back(std::move(owned));
    ++liveBodies;
    structureDirty = true;
    return &s;
}

void WorldImpl::removeBody(BodyState& s) {
    removeBodyFromWorld(s);
    // Its colliders and wheels look for a new owner (an outer body, or none) at the next step.
    for (auto& c : colliders) {
        if (c && c->owner == &s) {
            // The owner pointer is left as it is. The dead body stays allocated until the reap
            // after the next step's flush, so resolveOwner can still read its alive flag.
            c->needsOwner = true;
            if (c->role == Role::Part)
                c->shapeDirty = true;
        }
    }
    for (auto& w : wheels) {
        if (w && w->owner == &s)
            w->needsOwner = true;
    }
    structureDirty = true;
    s.alive = false;
    s.body = nullptr;
    deadBodies.push_back(std::move(bodies[s.slot]));
    needsCompact = true;
    structureDirty = true;
    --liveBodies;
}

// Copies the component's settings to Bullet and can be called at any time, in or out of the world.
// A switch between kinematic and dynamic also changes mass, flags and group.
void WorldImpl::applyBodySettings(BodyState& s) {
    const RigidBody& c = *s.body;
    btRigidBody& rb = *s.rb;
    rb.setDamping(bulletDamping(c.drag()), bulletDamping(c.angularDrag()));
    const unsigned f = c.constraints();
    rb.setLinearFactor(btVector3((f & freeze::kPositionX) ? 0 : 1, (f & freeze::kPositionY) ? 0 : 1,
                                 (f & freeze::kPositionZ) ? 0 : 1));
    rb.setAngularFactor(btVector3((f & freeze::kRotationX) ? 0 : 1,
                                  (f & freeze::kRotationY) ? 0 : 1,
                                  (f & freeze::kRotationZ) ? 0 : 1));
    // Without the flag, addRigidBody would give the body the world's gravity each time it enters,
    // undoing the zero set in updateMassProps.
    if (c.useGravity()) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
    const bool dynamic = !c.isKinematic();
    if (dynamic != s.dynamic && s.inWorld) {
        // Bullet keeps kinematic and simulated bodies in different groups: re-enter.
        removeBodyFromWorld(s);
        s.dynamic = dynamic;
        updateMassProps(s);
        addBodyToWorld(s);
    } else {
        s.dynamic = dynamic;
        updateMassProps(s);
        // Lets in a body that had no reason to be simulated before, such as a kinematic one with
        // just triggers that turns dynamic. With a dirty shape it waits for rebuildBody, which
        // adds it.
        if (!s.inWorld && !s.shapeDirty)
            addBodyToWorld(s);
    }
    // A sleeping body would not react to new drag, constraints or gravity until something touched
    // it.
    if (s.dynamic && s.inWorld)
        rb.activate(true);
}

// Sets mass, inertia, flags, activation and gravity from the kinematic state and the current
// collision shape, so it must run again whenever either changes.
void WorldImpl::updateMassProps(BodyState& s) {
    btRigidBody& rb = *s.rb;
    if (!s.dynamic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        // Setting mass 0 makes Bullet mark the body static, so that flag is cleared again in
        // favour of kinematic.
        rb.setCollisionFlags((rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
        // From here on a kinematic body's velocity comes from how its pose changes, not from what
        // it had while simulated.
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const float mass = std::max(kMinMass, s.body->mass());
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = rb.getCollisionShape();
        if (shape == &emptyShape) {
            // A cube of side 1 has m / 12 * (1 + 1) = m / 6 about each axis, so 12 kg gives 2.
            // Zero inertia would give a zero inverse, and the body could not be turned.
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube's
        } else {
            // For a compound, Bullet estimates this from the bounding box of all the parts.
            shape->calculateLocalInertia(mass, inertia);
        }
        rb.setMassProps(mass, inertia);
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        if (s.vehicle) {
            // Wheel forces do not wake a sleeping body.
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
            // Undoes the state left from being kinematic or a vehicle; otherwise the body could
            // not fall asleep again. The forced call is needed because the plain setter ignores
            // bodies in that state.
            rb.forceActivationState(ACTIVE_TAG);
        }
    }
    // The world-space inertia depends on both the new mass properties and the current rotation.
    rb.updateInertiaTensor();
    // Bullet stores gravity as a force, mass times acceleration, so this has to come after
    // setMassProps.
    rb.setGravity(s.body->useGravity() ? world.getGravity() : btVector3(0, 0, 0));
    watchKinematic(s);
}

WheelState* WorldImpl::addWheel(WheelCollider& w) {
    auto owned = std::make_unique<WheelState>();
    WheelState& s = *owned;
    s.wheel = &w;
    s.ref = Ref<WheelCollider>(&w);
    s.slot = wheels.size();
    wheels.push_back(std::move(owned));
    structureDirty = true;
    return &s;
}

// The wheel stays in its owner's list for now; the dirty flag has the vehicle rebuilt at the next
// flush, before the dead state is freed.
void WorldImpl::removeWheel(WheelState& s) {
    if (s.owner != nullptr && s.owner->alive) {
        s.owner->vehicleDirty = true;
        structureDirty = true;
    }
    s.alive = false;
    s.wheel = nullptr;
    deadWheels.push_back(std::move(wheels[s.slot]));
    needsCompact = true;
    structureDirty = true;
}

void WorldImpl::wheelChanged(WheelState& s) {
    if (s.owner != nullptr && s.owner->alive)
        s.owner->vehicleDirty = true;
    structureDirty = true;
}

// ---- structure ----

BodyState* WorldImpl::findOwner(const Object& from) const {
    // The search starts at the object itself and the nearest body wins. A RigidBody without a live
    // state is passed over, so the next one further up can take its place.
    for (const Object* o = &from; o != nullptr; o = o->parent()) {
        for (std::size_t i = 0, n = o->componentCount(); i < n; ++i) {
            if (auto* rb = dynamic_cast<RigidBody*>(&o->componentAt(i))) {
                if (rb->state_ != nullptr && rb->state_->alive)
                    return rb->state_;
            }
        }
    }
    return nullptr;
}

// Decides whether the collider is part of a body, a trigger carried by one, or stands alone, and
// marks both old and new owner for rebuilding. It builds nothing itself.
void WorldImpl::resolveOwner(ColliderState& s) {
    s.needsOwner = false;
    const Collider& c = *s.collider;
    // Height fields do not join bodies, even when placed below one.
    BodyState* owner = c.shape() == Collider::Shape::HeightField ? nullptr : findOwner(c.object());
    Role role;
    if (owner != nullptr) {
        role = s.trigger ? Role::AttachedTrigger : Role::Part;
    } else {
        // A free collider that has been moved by code stays Moved. One that leaves a body starts
        // again as Static.
        role = s.role == Role::Moved ? Role::Moved : Role::Static;
    }
    if (owner == s.owner && role == s.role && !s.shapeDirty)
        return;
    // The old body's list is not edited here; rebuildBody drops parts whose owner no longer
    // matches.
    if (s.role == Role::Part && s.owner != nullptr && s.owner->alive)
        s.owner->shapeDirty = true;
    removeOwnObject(s);
    s.owner = owner;
    s.role = role;
    if (role == Role::Part) {
        // The collider may already be listed, for example when just its shape changed. A second
        // entry would put its shape in the compound twice.
        if (std::find(owner->parts.begin(), owner->parts.end(), &s) == owner->parts.end()) {
            owner->parts.push_back(&s);
        }
        owner->shapeDirty = true;
    }
    // Even with unchanged geometry, the flush must place the collider anew for its new role.
    s.shapeDirty = true;
}

void WorldImpl::resolveOwner(WheelState& s) {
    s.needsOwner = false;
    BodyState* owner = findOwner(s.wheel->object());
    if (owner == s.owner)
        return;
    if (s.owner != nullptr && s.owner->alive)
        s.owner->vehicleDirty = true;
    s.owner = owner;
    // Index, contact and rpm belonged to the old vehicle and mean nothing on the new one.
    s.index = -1;
    s.grounded = false;
    s.rpm = 0;
    if (owner != nullptr) {
        if (std::find(owner->wheels.begin(), owner->wheels.end(), &s) == owner->wheels.end()) {
            owner->wheels.push_back(&s);
        }
        owner->vehicleDirty = true;
    }
}

// Builds the Bullet shape with the object's world scale baked into its sizes. The old shape is
// destroyed at the end, so the caller must first take whatever uses it out of the world.
void WorldImpl::buildShape(ColliderState& s) {
    s.shapeDirty = false;
    const Collider& c = *s.collider;
    s.scale = c.transform().lossyScale();
    const Vec3 sc = absVec(s.scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (c.shape()) {
        case Collider::Shape::Box: {
            const Vec3 size = static_cast<const BoxCollider&>(c).size();
            const btVector3 half(std::max(kMinExtent, 0.5f * size.x * sc.x),
                                 std::max(kMinExtent, 0.5f * size.y * sc.y),
                                 std::max(kMinExtent, 0.5f * size.z * sc.z));
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet takes the margin from inside the box, so the outer size stays. A smallest
            // half extent of 0.05 m gives 0.01 m; from 0.2 m upwards the full 0.04 m is used.
            box->setMargin(std::min(kBoxMargin, 0.2f * half[half.minAxis()]));
            shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            const float r = static_cast<const SphereCollider&>(c).radius() *
                            std::max(sc.x, std::max(sc.y, sc.z));
            shape = std::make_unique<btSphereShape>(std::max(kMinExtent, r));
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = static_cast<int>(cap.direction());
            // The radius follows the larger scale of the two axes across the capsule; the
            // remainder wraps round, so axis 2 uses 0 and 1.
            const float across = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
            const float r = std::max(kMinExtent, cap.radius() * across);
            // height includes both caps, while Bullet wants the straight middle. Height 2 and
            // radius 0.5 leave 1; height 0.8 would leave -0.2, which becomes 0 and so a sphere.
            const float cylinder = std::max(0.0f, cap.height() * sc[axis] - 2 * r);
            if (axis == 0) {
                shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            } else if (axis == 2) {
                shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            } else {
                shape = std::make_unique<btCapsuleShape>(r, cylinder);
            }
            break;
        }
        case Collider::Shape::HeightField: {
            const auto& hf = static_cast<const HeightFieldCollider&>(c);
            // An empty field leaves the shape null, and the flush then keeps the collider out of
            // the world.
            if (hf.empty())
                break;
            // Bullet reads the samples through a pointer instead of copying them, so this copy
            // must live, unchanged in size, as long as the shape.
            s.heights = hf.heights();
            const auto [lo, hi] = std::minmax_element(s.heights.begin(), s.heights.end());
            s.heightMid = (*lo + *hi) * 0.5f;
            const int b = ColliderState::kHeightBlock;
            s.fieldCols = hf.cols();
            s.fieldRows = hf.rows();
            // Rounds up so that a partial block at the edge is counted: if b were 8, 20 columns
            // would need 27 / 8 = 3 blocks.
            s.blockCols = (hf.cols() + b - 1) / b;
            const int blockRows = (hf.rows() + b - 1) / b;
            s.blockTops.assign(static_cast<std::size_t>(s.blockCols * blockRows), *lo);
            for (int row = 0; row < hf.rows(); ++row) {
                for (int col = 0; col < hf.cols(); ++col) {
                    float& top =
                        s.blockTops[static_cast<std::size_t>((row / b) * s.blockCols + col / b)];
                    // Each block keeps its highest unscaled sample, stored row by row. A sample
                    // counts for one block alone, so a cell across a block border has corners in
                    // more than one.
                    top = std::max(top, s.heights[static_cast<std::size_t>(row * hf.cols() + col)]);
                }
            }
            auto field = std::make_unique<btHeightfieldTerrainShape>(
                hf.cols(), hf.rows(), s.heights.data(), *lo, *hi, 1, false);
            // The samples are one unit apart and unscaled, so spacing and vertical scale are both
            // applied here.
            field->setLocalScaling(
                btVector3(hf.cellSize() * sc.x, std::max(kMinExtent, sc.y), hf.cellSize() * sc.z));
            shape = std::move(field);
            break;
        }
    }
    // Leads from a shape inside a compound back to its collider, since the body's own user pointer
    // gives the BodyState.
    if (shape)
        shape->setUserPointer(&s);
    s.shape = std::move(shape);
}

btTransform WorldImpl::bodyPose(const BodyState& b) const {
    const Transform& t = b.body->transform();
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

btTransform WorldImpl::colliderWorldPose(const ColliderState& s) const {
    const Collider& c = *s.collider;
    const Transform& t = c.transform();
    Vec3 local = c.center();
    if (c.shape() == Collider::Shape::HeightField) {
        // Bullet centres a height field on its bounds.
        const auto& hf = static_cast<const HeightFieldCollider&>(c);
        // The object sits at the field's first sample, so the pose moves to the middle: 11 columns
        // of 2 m shift it by 10 * 2 * 0.5 = 10 m along x. Heights from 2 to 6 shift it up by 4.
        local += Vec3{(hf.cols() - 1) * hf.cellSize() * 0.5f, s.heightMid,
                      (hf.rows() - 1) * hf.cellSize() * 0.5f};
    }
    return btTransform(toBt(t.rotation()), toBt(t.transformPoint(local)));
}

// Gives the collider's pose relative to its body in metres, with scale already applied. It reads
// both transforms, not the Bullet body, so they must agree on the same moment.
btTransform WorldImpl::localInBody(const ColliderState& s) const {
    const Transform& bt = s.owner->body->transform();
    const Quat inv = bt.rotation().inverse();
    const Collider& c = *s.collider;
    const Vec3 p = inv * (c.transform().transformPoint(c.center()) - bt.position());
    const Quat q = (inv * c.transform().rotation()).normalized();
    return btTransform(toBt(q), toBt(p));
}

void WorldImpl::placeOwnObject(ColliderState& s) {
    if (!s.own) {
        s.own = std::make_unique<btCollisionObject>();
        s.own->setUserIndex(kActorCollider);
        s.own->setUserPointer(&s);
        s.own->setFriction(kFriction);
    }
    btCollisionObject& o = *s.own;
    o.setCollisionShape(s.shape.get());
    // Clears just the flags decided below, so an object reused after a role or trigger change
    // keeps no stale ones.
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (s.role == Role::Static) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.forceActivationState(ACTIVE_TAG);
    } else {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // A kinematic object must stay active, or Bullet could stop updating its pairs while it is
        // being moved.
        o.forceActivationState(DISABLE_DEACTIVATION);
    }
    if (s.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    if (s.role == Role::AttachedTrigger) {
        s.local = localInBody(s);
        // Uses the Bullet body's pose, which is why the flush places bodies before colliders.
        o.setWorldTransform(s.owner->rb->getWorldTransform() * s.local);
    } else {
        o.setWorldTransform(colliderWorldPose(s));
    }
    o.setInterpolationWorldTransform(o.getWorldTransform());
}

void WorldImpl::addOwnObject(ColliderState& s) {
    if (s.ownInWorld || !s.own)
        return;
    // Group and mask are fixed on entry, so a collider that changes role must leave the world and
    // enter again.
    if (s.role == Role::Static) {
        world.addCollisionObject(s.own.get(), kGroupStatic, kMaskStatic);
    } else {
        world.addCollisionObject(s.own.get(), kGroupKinematic, kMaskAll);
    }
    DynamicsWorld::boundsChanged(*s.own);
    s.ownInWorld = true;
}

void WorldImpl::removeOwnObject(ColliderState& s) {
    if (!s.ownInWorld)
        return;
    world.removeCollisionObject(s.own.get());
    s.ownInWorld = false;
}

void WorldImpl::addBodyToWorld(BodyState& b) {
    if (b.inWorld || !b.alive)
        return;
    const bool solid = b.solidCount > 0;
    // A kinematic body with no solid part only carries triggers: nothing to simulate.
    if (!solid && !b.dynamic)
        return;
    // A dynamic body without solid parts still falls and moves, but its zero mask asks for no
    // collisions.
    world.addRigidBody(b.rb.get(), b.dynamic ? kGroupDynamic : kGroupKinematic,
                       solid ? kMaskAll : 0);
    DynamicsWorld::boundsChanged(*b.rb);
    b.inWorld = true;
    watchKinematic(b);
}

void WorldImpl::removeBodyFromWorld(BodyState& b) {
    // Comes before the inWorld check so that the watch list cannot keep a pointer to a body that
    // is going away.
    unwatchKinematic(b);
    if (!b.inWorld)
        return;
    world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void WorldImpl::watchKinematic(BodyState& b) {
    if (b.watched || !b.inWorld || b.dynamic)
        return;
    b.watched = true;
    kinematicWatch.push_back(&b);
}

void WorldImpl::unwatchKinematic(BodyState& b) {
    if (!b.watched)
        return;
    b.watched = false;
    std::erase(kinematicWatch, &b);
}

// Gathers the body's current parts into one collision shape and enters the body again. The parts'
// own shapes must already be built.
void WorldImpl::rebuildBody(BodyState& b) {
    b.shapeDirty = false;
    removeBodyFromWorld(b);
    std::erase_if(b.parts, [&b](const ColliderState* p) {
        return !p->alive || p->owner != &b || p->role != Role::Part || !p->shape;
    });
    btRigidBody& rb = *b.rb;
    for (ColliderState* p : b.parts)
        p->local = localInBody(*p);
    if (b.parts.empty()) {
        rb.setCollisionShape(&emptyShape);
        b.compound.reset();
    } else if (b.parts.size() == 1 && nearIdentity(b.parts[0]->local)) {
        // A lone part sitting at the body's origin serves directly as the body's shape, which
        // saves the compound.
        rb.setCollisionShape(b.parts[0]->shape.get());
        b.compound.reset();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
        // Children are added in the order of parts; pushPoses relies on a part and its child
        // having the same index.
        for (ColliderState* p : b.parts)
            compound->addChildShape(p->local, p->shape.get());
        // The new shape is set before the old compound is freed on the next line, so the body does
        // not point to a destroyed shape.
        rb.setCollisionShape(compound.get());
        b.compound = std::move(compound);
    }
    // addBodyToWorld reads this count, and updateMassProps needs the new shape, so the order of
    // these lines matters.
    b.solidCount = b.parts.size();
    updateMassProps(b);
    addBodyToWorld(b);
    if (b.dynamic && b.inWorld)
        rb.activate(true);  // a new shape may no longer rest
}

void WorldImpl::compact() {
    if (!needsCompact)
        return;
    needsCompact = false;
    compactSlots(colliders);
    compactSlots(bodies);
    compactSlots(wheels);
}

void WorldImpl::flushStructure() {
    if (!structureDirty)
        return;
    // Cleared first, so that a change flagged while the flush runs is kept for the next one.
    structureDirty = false;
    // The loops below use every entry without a null check, so empty slots must be gone by now.
    compact();
    // New bodies claim the colliders and wheels below them.
    for (auto& b : bodies) {
        if (!b->joined)
            continue;
        b->joined = false;
        const Object& o = b->body->object();
        scratchColliders.clear();
        o.getComponentsInChildren<Collider>(scratchColliders, false);
        for (Collider* c : scratchColliders) {
            // This also marks colliders that belong to a nearer body; findOwner gives them the
            // same owner again and resolveOwner leaves them alone.
            if (c->state_ != nullptr)
                c->state_->needsOwner = true;
        }
        scratchWheels.clear();
        o.getComponentsInChildren<WheelCollider>(scratchWheels, false);
        for (WheelCollider* w : scratchWheels) {
            if (w->state_ != nullptr)
                w->state_->needsOwner = true;
        }
    }
    for (auto& s : colliders) {
        if (s->needsOwner)
            resolveOwner(*s);
    }
    for (auto& w : wheels) {
        if (w->needsOwner)
            resolveOwner(*w);
    }
    // Bodies take their pose first: their parts and triggers are placed relative to it.
    for (auto& b : bodies) {
        if (b->placed)
            continue;
        b->placed = true;
        const btTransform pose = bodyPose(*b);
        b->rb->setWorldTransform(pose);
        // Both poses are set, so the first step does not see a jump from the origin as velocity.
        // The signature below likewise stops pushPoses from taking this placement for a move.
        b->rb->setInterpolationWorldTransform(pose);
        watchKinematic(*b);
        b->sig = chainSig(b->body->object(), nullptr);
        b->seen = clock;
        b->scale = b->body->transform().lossyScale();
    }
    for (auto& s : colliders) {
        if (!s->shapeDirty)
            continue;
        // Bullet must let go of the old shape before it goes.
        if (s->role == Role::Part)
            removeBodyFromWorld(*s->owner);
        removeOwnObject(*s);
        buildShape(*s);
        const Object& o = s->collider->object();
        // A shape built outside a step, such as for a query, may still be getting positioned, so
        // pushPoses lets its first move pass without changing its role.
        s->provisional = !inStep;
        if (s->role == Role::Part) {
            // The body is rebuilt in the next loop, after all its parts have their new shapes.
            s->owner->shapeDirty = true;
            s->sig = chainSig(o, &s->owner->body->object());
            s->seen = clock;
        } else if (s->shape) {
            placeOwnObject(*s);
            addOwnObject(*s);
            s->sig =
                chainSig(o, s->role == Role::AttachedTrigger ? &s->owner->body->object() : nullptr);
            s->seen = clock;
        }
    }
    for (auto& b : bodies) {
        if (b->shapeDirty)
            rebuildBody(*b);
    }
    for (auto& b : bodies) {
        // Vehicles come last, when their bodies have their final shape and mass.
        if (b->vehicleDirty)
            rebuildVehicle(*b);
    }
}

// ---- the step ----

void WorldImpl::pushPoses(float dt) {
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        btRigidBody& rb = *b.rb;
        // When nothing moved, the stored signature is reused and the walk up the parents is saved.
        const ChainSig sig =
            movedSince(b.body->object(), b.seen) ? chainSig(b.body->object(), nullptr) : b.sig;
        b.seen = clock;
        if (sig != b.sig) {
            // Moved by code: kinematic bodies sweep there, simulated ones are placed there.
            b.sig = sig;
            watchKinematic(b);
            const Vec3 scale = b.body->transform().lossyScale();
            if (!sameScale(scale, b.scale)) {
                // Every part and trigger below is sized and placed by this scale.
                b.scale = scale;
                for (auto& c : colliders) {
                    if (c->owner == &b)
                        c->shapeDirty = true;
                }
                structureDirty = true;
            }
            const btTransform pose = bodyPose(b);
            rb.setWorldTransform(pose);
            // For a kinematic body the interpolation pose keeps the previous place, and
            // saveKinematicState needs that difference. A simulated body keeps its own velocity,
            // so both poses jump together.
            if (b.dynamic) {
                rb.setInterpolationWorldTransform(pose);
                if (b.inWorld)
                    rb.activate(true);
            }
        }
        // Requested targets are applied after the transform, so they win over it. Position and
        // rotation are separate: with one given, the other stays as it was.
        if (b.movePos || b.moveRot) {
            watchKinematic(b);
            btTransform pose = rb.getWorldTransform();
            if (b.movePos)
                pose.setOrigin(b.moveTargetPos);
            if (b.moveRot)
                pose.setRotation(b.moveTargetRot);
            rb.setWorldTransform(pose);
            if (b.dynamic) {
                rb.setInterpolationWorldTransform(pose);
                if (b.inWorld)
                    rb.activate(true);
            }
        }
        if (!b.inWorld) {
            // Nobody derives a velocity for a body out of the simulation.
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
        }
        // Noted before the step, so that a body falling asleep during it still has its last pose
        // written back.
        b.wasActive = b.dynamic && b.inWorld && rb.isActive();
        b.preVelocity = rb.getLinearVelocity();
        // A kinematic car has no mass for the wheel model to work with.
        if (b.vehicle && b.inWorld && b.dynamic)
            pushVehicle(b, dt);
    }
    for (auto& sp : colliders) {
        ColliderState& s = *sp;
        if (!s.shape)
            continue;
        const Object& o = s.collider->object();
        switch (s.role) {
            case Role::Static:
            case Role::Moved: {
                if (!movedSince(o, s.seen))
                    break;
                s.seen = clock;
                const ChainSig sig = chainSig(o, nullptr);
                if (sig == s.sig)
                    break;
                if (sig.parents != s.sig.parents) {
                    s.needsOwner = true;  // it may have gone under a body
                    structureDirty = true;
                }
                s.sig = sig;
                if (!sameScale(s.collider->transform().lossyScale(), s.scale)) {
                    s.shapeDirty = true;
                    structureDirty = true;
                    // The new shape is placed by the flush at the end, so moving the old one is
                    // pointless.
                    break;
                }
                if (s.role == Role::Static) {
                    if (s.provisional) {
                        // The flag is used up: this move just places the collider and it stays
                        // Static, while the next one makes it Moved.
                        s.provisional = false;  // placed by its builder after a query
                    } else {
                        // Moved by code from now on: pushed every step, pairs with statics.
                        removeOwnObject(s);
                        s.role = Role::Moved;
                        placeOwnObject(s);
                        addOwnObject(s);
                        break;
                    }
                }
                s.own->setWorldTransform(colliderWorldPose(s));
                break;
            }
            case Role::AttachedTrigger: {
                const ChainSig sig =
                    movedSince(o, s.seen) ? chainSig(o, &s.owner->body->object()) : s.sig;
                s.seen = clock;
                if (sig != s.sig) {
                    if (sig.parents != s.sig.parents) {
                        s.needsOwner = true;
                        structureDirty = true;
                    } else if (!sameScale(s.collider->transform().lossyScale(), s.scale)) {
                        s.shapeDirty = true;
                        structureDirty = true;
                    }
                    s.sig = sig;
                    s.local = localInBody(s);
                }
                // The local pose changes just when the trigger moves within the body, but the body
                // itself may move every step, so the world pose is worked out each time.
                const btTransform pose = s.owner->rb->getWorldTransform() * s.local;
                // Setting an equal pose would still raise the revision and cost a new bounds
                // computation.
                if (!(pose == s.own->getWorldTransform()))
                    s.own->setWorldTransform(pose);
                break;
            }
            case Role::Part: {
                // On its body's own object it never moves within the body.
                if (&o == &s.owner->body->object() || !movedSince(o, s.seen))
                    break;
                s.seen = clock;
                const ChainSig sig = chainSig(o, &s.owner->body->object());
                if (sig == s.sig)
                    break;
                const bool reparented = sig.parents != s.sig.parents;
                s.sig = sig;
                if (reparented || !sameScale(s.collider->transform().lossyScale(), s.scale)) {
                    s.needsOwner = true;
                    s.shapeDirty = true;
                    structureDirty = true;
                    break;
                }
                BodyState& b = *s.owner;
                s.local = localInBody(s);
                const auto it = std::find(b.parts.begin(), b.parts.end(), &s);
                const int child = static_cast<int>(it - b.parts.begin());
                // A moved child is updated in place, which avoids a rebuild. A lone part used
                // without a compound has no child to move, so its body is rebuilt.
                if (b.compound && child < b.compound->getNumChildShapes()) {
                    b.compound->updateChildTransform(child, s.local);
                    DynamicsWorld::boundsChanged(*b.rb);
                } else {
                    b.shapeDirty = true;
                    structureDirty = true;
                }
                break;
            }
            case Role::None:
                break;
        }
    }
    for (auto& wp : wheels) {
        WheelState& w = *wp;
        if (w.owner == nullptr || !movedSince(w.wheel->object(), w.seen))
            continue;
        w.seen = clock;
        // The signature stops at the body, so driving around does not rebuild the vehicle; moving
        // the wheel's object within the car does.
        const ChainSig sig = chainSig(w.wheel->object(), &w.owner->body->object());
        if (sig == w.sig)
            continue;
        if (sig.parents != w.sig.parents)
            w.needsOwner = true;
        w.sig = sig;
        w.owner->vehicleDirty = true;
        structureDirty = true;
    }
    // Re-parented or resized things settle before the step.
    flushStructure();
}

void WorldImpl::writeBack(float dt) {
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        btRigidBody& rb = *b.rb;
        const bool moved = b.movePos || b.moveRot;
        b.movePos = b.moveRot = false;
        // Requested moves are written back even for kinematic bodies, as their transform has not
        // seen the target yet. Sleeping bodies are skipped, leaving their transforms untouched.
        if (moved || (b.dynamic && b.inWorld && (b.wasActive || rb.isActive()))) {
            const btTransform& t = rb.getWorldTransform();
            b.body->transform().setPositionAndRotation(toEw(t.getOrigin()), toEw(t.getRotation()));
            // Signing the pose just written keeps the next pushPoses from taking it for a move by
            // code and waking the body.
            b.sig = chainSig(b.body->object(), nullptr);
            b.seen = clock;
        }
        if (b.vehicle && b.inWorld && b.dynamic)
            readVehicle(b, dt);
    }
}

void WorldImpl::step(float dt) {
    // States that left before this step may still be named by last step's pairs; they go
    // after this step's delivery.
    for (auto& d : deadColliders)
        reapColliders.push_back(std::move(d));
    for (auto& d : deadBodies)
        reapBodies.push_back(std::move(d));
    for (auto& d : deadWheels)
        reapWheels.push_back(std::move(d));
    deadColliders.clear();
    deadBodies.clear();
    deadWheels.clear();

    inStep = true;
    flushStructure();
    pushPoses(dt);
    // With 0 sub-steps Bullet advances once by exactly dt, without splitting or interpolating the
    // time.
    world.stepSimulation(dt, 0, dt);
    writeBack(dt);
    inStep = false;
    collectPairs();
    // States removed from here on land on the dead lists again and survive this step's reap, so
    // they stay readable until the end of the next step.
    deliver();
    reap();
}

void WorldImpl::reap() {
    reapColliders.clear();
    reapBodies.clear();
    reapWheels.clear();
}

}  // namespace ew::detail

/*
 * Gives the rest of the engine its way into the Bullet world: queries, gravity and counts are
 * passed on to one owned WorldImpl, and the engine drives it through physicsStep. Components find
 * their world through of(), which remembers the last engine and world pair in two file-level
 * pointers shared by all instances. Those pointers are plain and unlocked, so of() and the
 * destructor must not run at the same time on different threads.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WorldImpl.h"

namespace ew {

namespace {
// One engine and its world at a time is the rule in the game; tests make many in turn.
Engine* gCachedEngine = nullptr;
// Set and cleared together with gCachedEngine; a hit in of() needs both to agree.
PhysicsWorld* gCachedWorld = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Only the remembered world clears the cache, so destroying another one leaves it valid.
    // Without this, a later engine at the same address would be given a dangling world.
    if (gCachedWorld == this) {
        gCachedWorld = nullptr;
        gCachedEngine = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::of(Engine& engine) {
    if (gCachedWorld != nullptr && gCachedEngine == &engine)
        return gCachedWorld;
    PhysicsWorld* world = engine.system<PhysicsWorld>();
    // A failed lookup is not remembered, so a world added to the engine later is still found.
    if (world != nullptr) {
        gCachedEngine = &engine;
        gCachedWorld = world;
    }
    return world;
}

Vec3 PhysicsWorld::gravity() const {
    return detail::toEw(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->world.setGravity(detail::toBt(g));
    // Bodies not in the Bullet world yet take it when they join.
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance,
                                                unsigned layerMask, bool hitTriggers,
                                                const Object* ignore) {
    return impl_->raycast(ray.origin, ray.direction, maxDistance, layerMask, hitTriggers, ignore);
}

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask,
                           bool hitTriggers, const Object* ignore) {
    std::optional<RaycastHit> found = raycast(ray, maxDistance, layerMask, hitTriggers, ignore);
    // On a miss the caller's hit keeps its old contents; only the return value tells.
    if (!found)
        return false;
    hit = *found;
    return true;
}

void PhysicsWorld::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                 float maxDistance, unsigned layerMask,
                                 std::vector<RaycastHit>& out, bool hitTriggers,
                                 bool hitHeightFields) {
    impl_->sphereCastAll(origin, radius, direction, maxDistance, layerMask, hitTriggers,
                         hitHeightFields, out);
}

std::vector<RaycastHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius,
                                                    const Vec3& direction, float maxDistance,
                                                    unsigned layerMask, bool hitTriggers,
                                                    bool hitHeightFields) {
    std::vector<RaycastHit> out;
    sphereCastAll(origin, radius, direction, maxDistance, layerMask, out, hitTriggers,
                  hitHeightFields);
    return out;
}

void PhysicsWorld::overlapSphere(const Vec3& center, float radius, unsigned layerMask,
                                 std::vector<Collider*>& out, bool hitTriggers) {
    impl_->overlapSphere(center, radius, layerMask, hitTriggers, out);
}

std::size_t PhysicsWorld::colliderCount() const {
    return impl_->liveColliders;
}
std::size_t PhysicsWorld::bodyCount() const {
    return impl_->liveBodies;
}

// The clock is advanced and stored before the step runs, because the step works with that new
// value.
void PhysicsWorld::physicsStep(Engine& engine, float dt) {
    // Transforms changed from here on are looked at again at the next step.
    impl_->clock = engine.advanceMoveClock();
    impl_->step(dt);
}

// One object may carry several of these components, so every component is visited and each type
// tested on its own. Calling this after onDisable does no harm for a body: RigidBody::leaveWorld
// returns at once when its state is already gone.
void PhysicsWorld::objectRemoved(Object& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.componentAt(i);
        if (auto* collider = dynamic_cast<Collider*>(&c))
            collider->leaveWorld();
        if (auto* body = dynamic_cast<RigidBody*>(&c))
            body->leaveWorld();
        if (auto* wheel = dynamic_cast<WheelCollider*>(&c))
            wheel->leaveWorld();
    }
}

}  // namespace ew

#pragma once
// The physics world: Bullet behind our colliders and rigid bodies. Add it to the engine before
// creating physics components: engine.addSystem<PhysicsWorld>().
//
// One physics step (physicsStep, after the components' fixedUpdate):
//  1. structural changes made since the last step: colliders, bodies and wheels that joined,
//     changed shape or moved under another body
//  2. code-moved objects pushed to Bullet: kinematic bodies (transform or movePosition),
//     colliders without a body whose object moved, teleported simulated bodies; then the
//     wheels' suspension and tyre impulses (WheelCollider)
//  3. one Bullet step of exactly dt (no sub-steps: the 0.02 s step is stable for our scenes)
//  4. simulated bodies write their pose back to their transforms
//  5. contacts are collected, compared with the last step and delivered, after Bullet is done
//
// Which pairs report:
//  - A trigger pair needs a trigger on at least one side and at least one side that is not a
//    static collider: a rigid body (simulated or kinematic) or a collider whose object was
//    moved by code. Two static colliders never report, nor two parts of the same body.
//  - A solid pair reports onCollisionEnter when at least one side is a simulated body.
//  - Enter needs real overlap (within 1 mm); stay lasts while Bullet keeps a contact for the
//    pair, so a resting or grazing pair does not flicker.
//
// Delivery, after each step, in this order: onTriggerEnter, onTriggerStay (every step for
// every pair still overlapping, the entering step included), onTriggerExit, onCollisionEnter.
// Within each kind pairs go by the join order of their colliders (first the pair's earlier
// collider, then the other's), which is stable from run to run. Each pair is told to both
// sides, the earlier-joined side first; a side's hooks run on every active-and-enabled
// component of the collider's object and, when different, of its rigid body's object.
//
// A collider that leaves the world (disabled, or its object deactivated) ends its trigger
// overlaps: the side still in the world gets onTriggerExit at the next step; the side that
// left hears nothing more. A destroyed collider ends them silently, as it can no longer be
// named. A collider whose rigid body goes keeps its overlaps if it still qualifies.
//
// Queries see the world as the last step left it, plus structural changes made since.
// Trigger colliders are skipped unless hitTriggers is set.
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"
#include "platform/math/Ray.h"
#include "platform/math/Vec.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RaycastHit.h"

namespace ew {

class Collider;
class Engine;
namespace detail {
struct WorldImpl;
}

class PhysicsWorld final : public EngineSystem {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's physics world, or null. Cached after the first lookup.
    static PhysicsWorld* of(Engine& engine);

    Vec3 gravity() const;  // m/s^2, (0, -9.81, 0) by default
    void setGravity(const Vec3& g);

    // Closest hit along the ray (its direction need not be unit length) within maxDistance,
    // on colliders whose layer is in layerMask. An infinite length is clamped to the world's
    // bounds. A ray starting inside a collider does not hit that collider. Colliders on
    // `ignore` or below it are passed through, as a shooter's own are.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kInfinity,
                                      unsigned layerMask = layers::kDefaultRaycastMask,
                                      bool hitTriggers = false, const Object* ignore = nullptr);
    // Same, as a flag and an out value.
    bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                 unsigned layerMask = layers::kDefaultRaycastMask, bool hitTriggers = false,
                 const Object* ignore = nullptr);

    // Every collider a sphere touches moving from origin along direction for maxDistance,
    // nearest first, once per collider. Colliders the sphere overlaps at its start come first
    // with distance 0, normal opposite to the direction, point on their surface. `out` is
    // cleared first. Without hitHeightFields the ground's height fields are left out: a long
    // sweep over a terrain tests every triangle under its path.
    void sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                       unsigned layerMask, std::vector<RaycastHit>& out, bool hitTriggers = false,
                       bool hitHeightFields = true);
    std::vector<RaycastHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                          float maxDistance = kInfinity,
                                          unsigned layerMask = layers::kDefaultRaycastMask,
                                          bool hitTriggers = false, bool hitHeightFields = true);

    // Colliders overlapping the sphere, in the order they joined the world. `out` is cleared.
    void overlapSphere(const Vec3& center, float radius, unsigned layerMask,
                       std::vector<Collider*>& out, bool hitTriggers = false);

    // Counts of what is in the world now, for tests and diagnostics.
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    void physicsStep(Engine& engine, float dt) override;
    // A safety net: components normally leave the world in onDisable before this.
    void objectRemoved(Object& object) override;

  private:
    friend class Collider;
    friend class RigidBody;
    friend class WheelCollider;
    detail::WorldImpl& impl() { return *impl_; }

    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace ew

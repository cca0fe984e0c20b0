// Ray casts, sphere sweeps and overlaps on the Bullet world.
#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldImpl.h"

namespace ew::detail {

namespace {

// An endless query still needs an end: far beyond any level, then cut to the world's bounds.
constexpr float kFar = 1.0e6f;         // m
// Keeps hits on a surface lying exactly on the bounds from being lost to rounding.
constexpr float kBoundsSlack = 0.1f;   // m added around the world's bounds
// A zero or negative radius is raised to this, so the query sphere always has some size.
constexpr float kMinRadius = 1.0e-4f;  // m

// Returns null for an object that is not a single collider by itself. The callbacks then let it
// through the broad test and decide once the hit collider is known.
const ColliderState* standaloneOf(const btCollisionObject* o) {
    return o->getUserIndex() == kActorCollider
               ? static_cast<const ColliderState*>(o->getUserPointer())
               : nullptr;
}

bool isHeightField(const ColliderState& s) {
    return s.collider != nullptr && s.collider->shape() == Collider::Shape::HeightField;
}

// The collider behind a query result: a compound child's shape names it, otherwise the
// object does.
ColliderState* colliderOfWrap(const btCollisionObjectWrapper* wrap, int index) {
    // The shape is asked first because a compound's collision object is shared by all its children
    // and cannot tell which one was touched.
    if (auto* s = static_cast<ColliderState*>(wrap->getCollisionShape()->getUserPointer())) {
        return s;
    }
    return WorldImpl::colliderOf(wrap->getCollisionObject(), index);
}

// Keeps the closest accepted hit of one ray. Objects are filtered twice: needsCollision drops
// standalone colliders early, before the costly shape test, and addSingleResult judges the exact
// collider hit, which covers compounds.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const WorldImpl& world, unsigned mask,
                bool triggers)
        : ClosestRayResultCallback(from, to), world_(world), mask_(mask), triggers_(triggers) {
        // Bullet's default ray test is off by centimetres on large boxes.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy))
            return false;
        const auto* s = standaloneOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // Null means the collider is not known yet, so the object has to pass here and be judged
        // in addSingleResult.
        return s == nullptr || world_.acceptsQuery(s, mask_, triggers_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound Bullet puts the child index in m_triangleIndex; -1 stands for no shape
        // info.
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = WorldImpl::colliderOf(r.m_collisionObject, child);
        // Returning the unchanged fraction discards this hit without shortening the ray, so
        // colliders behind it can still be found.
        if (!world_.acceptsQuery(s, mask_, triggers_))
            return m_closestHitFraction;
        if (ignore_ != nullptr && s->collider->object().isChildOf(*ignore_))
            return m_closestHitFraction;
        // Bullet reports only hits nearer than the current closest fraction, and the base call
        // lowers that fraction, so the last collider stored here belongs to the closest hit.
        collider = s;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    const WorldImpl& world_;
    unsigned mask_;
    bool triggers_;
    const Object* ignore_ = nullptr;
    ColliderState* collider = nullptr;
};

// Collects every accepted hit of a moving sphere instead of the closest. The same collider may be
// added several times, for example once per triangle; sphereCastAll removes the repeats.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const WorldImpl& world, unsigned mask, bool triggers, bool heightFields,
                  float length, std::vector<QueryHit>& out)
        : world_(world),
          mask_(mask),
          triggers_(triggers),
          heightFields_(heightFields),
          length_(length),
          out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy))
            return false;
        const auto* s = standaloneOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return s == nullptr ||
               (world_.acceptsQuery(s, mask_, triggers_) && (heightFields_ || !isHeightField(*s)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* s = WorldImpl::colliderOf(r.m_hitCollisionObject, child);
        if (world_.acceptsQuery(s, mask_, triggers_)) {
            // Bullet gives some normals in the object's own space; these are only rotated, as a
            // direction has no position.
            const btVector3 normal =
                normalInWorld
                    ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // The fraction runs from 0 to 1 over the swept length: 0.25 of an 8 m sweep is stored
            // as 2 m.
            out_.push_back({s, r.m_hitPointLocal, normal, r.m_hitFraction * length_});
        }
        return m_closestHitFraction;  // stays 1: every hit along the way counts
    }
    const WorldImpl& world_;
    unsigned mask_;
    bool triggers_;
    bool heightFields_;
    float length_;
    std::vector<QueryHit>& out_;
};

// Collects the colliders touching the query sphere at rest. One collider can give several contact
// points and so several entries, which both callers reduce to one.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const WorldImpl& world, const btCollisionObject& query, unsigned mask,
                    bool triggers, std::vector<QueryHit>& out, bool heightFields = true)
        : world_(world),
          query_(query),
          mask_(mask),
          triggers_(triggers),
          heightFields_(heightFields),
          out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ContactResultCallback::needsCollision(proxy))
            return false;
        const auto* s = standaloneOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return s == nullptr ||
               (world_.acceptsQuery(s, mask_, triggers_) && (heightFields_ || !isHeightField(*s)));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Bullet may pass the pair in either order, so the side holding the query sphere is looked
        // up first and the other side is the collider found.
        const bool queryIs0 = w0->getCollisionObject() == &query_;
        ColliderState* s = queryIs0 ? colliderOfWrap(w1, index1) : colliderOfWrap(w0, index0);
        if (world_.acceptsQuery(s, mask_, triggers_)) {
            // The point is taken from the found collider's side, so it lies on its surface and not
            // on the sphere's.
            const btVector3 point = queryIs0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
            // Normal and distance have no meaning for a resting sphere; sphereCastAll fills in the
            // normal afterwards and keeps the 0.
            out_.push_back({s, point, btVector3(0, 0, 0), 0});
        }
        return 0;
    }
    const WorldImpl& world_;
    const btCollisionObject& query_;
    unsigned mask_;
    bool triggers_;
    bool heightFields_;
    std::vector<QueryHit>& out_;
};

float queryLength(float maxDistance) {
    // Zero, negative and NaN distances all end up here as length 0, which the callers treat as no
    // travel.
    if (!(maxDistance > 0))
        return 0;
    return std::isfinite(maxDistance) ? std::min(maxDistance, kFar) : kFar;
}

}  // namespace

// The one filter shared by all queries. The null and alive tests come first, because the later
// ones read the state and its collider's object.
bool WorldImpl::acceptsQuery(const ColliderState* s, unsigned layerMask, bool hitTriggers) const {
    if (s == nullptr || !s->alive)
        return false;
    if (s->trigger && !hitTriggers)
        return false;
    const int layer = s->collider->object().layer();
    // Layer 3 gives bit 8, so a mask of 8 accepts it. A layer outside 0 to 31 gives no bit and
    // matches no mask, which also avoids an undefined shift.
    const unsigned bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    return (layerMask & bit) != 0;
}

// Returns the distance at which the path leaves the world's padded bounds, at most length, or -1
// if it misses them. Inflate is the sphere's radius for sweeps, since a centre passing just
// outside the bounds can still touch something inside.
float WorldImpl::clipToWorld(const btVector3& from, const btVector3& dir, float length,
                             float inflate) const {
    btVector3 lo;
    btVector3 hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 pad(inflate + kBoundsSlack, inflate + kBoundsSlack, inflate + kBoundsSlack);
    lo -= pad;
    hi += pad;
    float t0 = 0;
    // The stretch from t0 to t1 is the part of the path inside all axes handled so far. With x
    // bounds of -5 to 5, no inflate and a start at x = -20 going +X, the slack makes it 14.9 to
    // 25.1, and the result is 25.1.
    float t1 = length;
    for (int a = 0; a < 3; ++a) {
        // Along an axis the path hardly moves on, dividing by dir would blow up. Only the start
        // position matters there: outside the bounds it stays outside.
        if (std::fabs(dir[a]) < 1e-12f) {
            if (from[a] < lo[a] || from[a] > hi[a])
                return -1;
            continue;
        }
        const float inv = 1.0f / dir[a];
        float ta = (lo[a] - from[a]) * inv;
        float tb = (hi[a] - from[a]) * inv;
        // A negative direction meets the high side first, so entry and exit are swapped.
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return -1;
    }
    return t1;
}

void WorldImpl::fillHit(RaycastHit& hit, ColliderState& s, const btVector3& point,
                        const btVector3& normal, float distance) const {
    hit.point = toEw(point);
    // A zero normal stays zero rather than being divided by its length; it occurs for start
    // overlaps of a sweep without a direction.
    hit.normal = toEw(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = distance;
    hit.collider = s.collider;
    // A collider whose owner is no longer alive is reported as having no body, and the object then
    // falls back to the collider's own.
    hit.body = s.owner != nullptr && s.owner->alive ? s.owner->body : nullptr;
    hit.object = hit.body != nullptr ? &hit.body->object() : &s.collider->object();
}

std::optional<RaycastHit> WorldImpl::raycast(const Vec3& origin, const Vec3& direction,
                                             float maxDistance, unsigned layerMask,
                                             bool hitTriggers, const Object* ignore) {
    // Pending structural changes go in first, since both the bounds used by clipToWorld and the
    // ray test read the Bullet world.
    flushStructure();
    const Vec3 dir = direction.normalized();
    if (dir == Vec3{})
        return std::nullopt;
    const btVector3 from = toBt(origin);
    // The direction has unit length, so length is in metres and an endless ray is cut to the
    // bounds. A miss gives -1 and ends the query without a ray test.
    const float length = clipToWorld(from, toBt(dir), queryLength(maxDistance), 0);
    if (!(length > 0))
        return std::nullopt;
    const btVector3 to = from + toBt(dir) * length;
    RayCallback ray(from, to, *this, layerMask, hitTriggers);
    ray.ignore_ = ignore;
    world.rayTest(from, to, ray);
    if (!ray.hasHit() || ray.collider == nullptr)
        return std::nullopt;
    RaycastHit hit;
    // Half way along a ray clipped to 12 m gives a distance of 6 m.
    fillHit(hit, *ray.collider, ray.m_hitPointWorld, ray.m_hitNormalWorld,
            ray.m_closestHitFraction * length);
    return hit;
}

// Runs a contact test at the start and a sweep along the way, both adding to the member list
// queryHits, then sorts, removes repeats and converts. That list and the query sphere are shared
// with overlapSphere, so queries must not run at the same time on one world.
void WorldImpl::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, unsigned layerMask, bool hitTriggers,
                              bool hitHeightFields, std::vector<RaycastHit>& out) {
    out.clear();
    flushStructure();
    queryHits.clear();
    // With this argument order NaN also yields kMinRadius, because the comparison with it is
    // false.
    radius = std::max(kMinRadius, radius);
    const btVector3 from = toBt(origin);
    const Vec3 dir = direction.normalized();

    // What the sphere overlaps where it starts.
    querySphere.setUnscaledRadius(radius);
    queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
    OverlapCallback overlap(*this, queryObject, layerMask, hitTriggers, queryHits, hitHeightFields);
    world.contactTest(&queryObject, overlap);
    const btVector3 backward = -toBt(dir);
    // Must happen before the sweep, whose hits in the same list carry real normals.
    for (QueryHit& h : queryHits)
        h.normal = backward;

    // Then what it meets on its way.
    if (dir != Vec3{}) {
        const float length = clipToWorld(from, toBt(dir), queryLength(maxDistance), radius);
        if (length > 0) {
            const btTransform start(btQuaternion::getIdentity(), from);
            const btTransform end(btQuaternion::getIdentity(), from + toBt(dir) * length);
            SweepCallback sweep(*this, layerMask, hitTriggers, hitHeightFields, length, queryHits);
            world.convexSweepTest(&querySphere, start, end, sweep);
        }
    }

    // Once per collider, nearest first.
    std::sort(queryHits.begin(), queryHits.end(), [](const QueryHit& a, const QueryHit& b) {
        return a.collider->id != b.collider->id ? a.collider->id < b.collider->id
                                                : a.distance < b.distance;
    });
    // Sorting by id puts repeats side by side, nearest first, and unique keeps the first. Entries
    // (id 7, 1.2 m), (id 3, 2.5 m), (id 7, 0 m) become (3, 2.5), (7, 0), (7, 1.2) and then (3,
    // 2.5), (7, 0). A start overlap therefore wins over a sweep hit on the same collider.
    const auto last =
        std::unique(queryHits.begin(), queryHits.end(),
                    [](const QueryHit& a, const QueryHit& b) { return a.collider == b.collider; });
    queryHits.erase(last, queryHits.end());
    std::sort(queryHits.begin(), queryHits.end(), [](const QueryHit& a, const QueryHit& b) {
        // Several start overlaps share distance 0; the id settles their order, as std::sort does
        // not keep equal entries in place.
        return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
    });
    out.resize(queryHits.size());
    for (std::size_t i = 0; i < queryHits.size(); ++i) {
        const QueryHit& h = queryHits[i];
        fillHit(out[i], *h.collider, h.point, h.normal, h.distance);
    }
}

void WorldImpl::overlapSphere(const Vec3& center, float radius, unsigned layerMask,
                              bool hitTriggers, std::vector<Collider*>& out) {
    out.clear();
    flushStructure();
    queryHits.clear();
    querySphere.setUnscaledRadius(std::max(kMinRadius, radius));
    queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback overlap(*this, queryObject, layerMask, hitTriggers, queryHits);
    world.contactTest(&queryObject, overlap);
    // Sorting by id gives the result order and also brings repeats together, which the neighbour
    // test below relies on.
    std::sort(queryHits.begin(), queryHits.end(),
              [](const QueryHit& a, const QueryHit& b) { return a.collider->id < b.collider->id; });
    for (std::size_t i = 0; i < queryHits.size(); ++i) {
        if (i > 0 && queryHits[i].collider == queryHits[i - 1].collider)
            continue;
        out.push_back(queryHits[i].collider->collider);
    }
}

}  // namespace ew::detail

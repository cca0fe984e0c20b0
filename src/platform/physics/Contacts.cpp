// Contacts: read from Bullet's manifolds after the step, compared with the last step's pairs,
// then handed to the components once Bullet is done.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldImpl.h"

namespace ew::detail {

namespace {

// A pair enters on real overlap; after that Bullet's own contact threshold keeps it.
constexpr float kEnterDistance = 0.001f;  // m
// Sizes the `order` array in collectPairs, which clamps its point count to this so the insertion
// sort can't write past the end.
constexpr int kMaxPoints = 4;             // Bullet keeps at most four per manifold

// The user index says which record the user pointer holds, so it must be tested before the cast. A
// collider object gives its owner, which is null when it belongs to no body.
const BodyState* bodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kActorBody)
        return static_cast<const BodyState*>(o->getUserPointer());
    return static_cast<const ColliderState*>(o->getUserPointer())->owner;
}

// Packs a pair into one sortable number: lo above bit 31, hi from bit 1, the trigger flag in bit
// 0. Ids 3 and 5 as a trigger give (3 << 32) + 11. Sorting by it orders pairs by lower id, then
// higher id, which sets the delivery order. The layout needs hi below 2^31, or it would reach into
// lo's bits.
std::uint64_t pairKey(std::uint32_t lo, std::uint32_t hi, bool trigger) {
    return (static_cast<std::uint64_t>(lo) << 32) | (static_cast<std::uint64_t>(hi) << 1) |
           (trigger ? 1u : 0u);
}

template <class F>
void forEachActiveComponent(Object& o, F&& f) {
    const std::size_t n = o.componentCount();
    // The count is taken before the first hook, so components a hook adds are not called in this
    // round. It is read again on each turn because a hook may also shrink the list.
    for (std::size_t i = 0; i < n && i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        // Asked right before the call, so a component that an earlier hook disabled is skipped.
        if (c.isActiveAndEnabled())
            f(c);
    }
}

enum class TriggerCall { Enter, Stay, Exit };

}  // namespace

// Decides whether two overlapping bounds become a pair at all. Each side's mask must accept the
// other's group; one willing side is not enough.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
        return false;
    }
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const bool trigger = ((o0->getCollisionFlags() | o1->getCollisionFlags()) &
                          btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    // Solid pairs only matter with a simulated side; no report, no response otherwise.
    if (!trigger && p0->m_collisionFilterGroup != kGroupDynamic &&
        p1->m_collisionFilterGroup != kGroupDynamic) {
        return false;
    }
    // Drops two objects of the same body. The null test comes first because two colliders without
    // a body would otherwise compare equal and be rejected as parts of one.
    const BodyState* b0 = bodyOf(o0);
    return b0 == nullptr || b0 != bodyOf(o1);
}

// Cheap height test that saves the full terrain test. It returns true just when the lower face of
// the other object's bounds lies above the highest block under its footprint. False means "not
// known to be clear", so each doubtful case returns false and the caller runs the real test.
bool WorldImpl::clearAbove(const ColliderState& field, const btCollisionObject& fieldObject,
                           const btCollisionObject& other) {
    // Bullet widens the bounds it tests by its margins and the grid by a cell each way; both
    // stay well inside these.
    constexpr float kClearance = 0.1f;  // m
    constexpr int kCells = 2;
    const btTransform& t = fieldObject.getWorldTransform();
    const btBroadphaseProxy* proxy = other.getBroadphaseHandle();
    // The footprint is mapped to columns and rows along the world axes, which holds just for an
    // unrotated field.
    if (field.blockTops.empty() || proxy == nullptr ||
        !(t.getBasis() == btMatrix3x3::getIdentity())) {
        return false;
    }
    const auto& shape =
        static_cast<const btHeightfieldTerrainShape&>(*fieldObject.getCollisionShape());
    const btVector3& scale = shape.getLocalScaling();
    const btVector3& o = t.getOrigin();
    // Grid points (col, row) lie at origin + ((col - (cols - 1) / 2) * scale.x, ..., likewise z).
    auto gridRange = [&](float lo, float hi, float origin, float step, int points, int& first,
                         int& last) {
        // Turns a world interval into grid points, widened by kCells. With 5 points, step 2 and
        // origin 10, the interval 9 to 11 gives a = 1.5 and b = 2.5, hence -1 to 5 before the
        // clamp and 0 to 4 after it.
        const float half = 0.5f * static_cast<float>(points - 1);
        const float a = (lo - origin) / step + half;
        const float b = (hi - origin) / step + half;
        if (!(a <= b))
            return false;  // not finite
        // The clamp is done in float, before the cast, since converting a float outside int's
        // range is undefined. A footprint beside the grid ends up on the edge points, so the edge
        // blocks still count.
        first = static_cast<int>(std::clamp(std::floor(a) - kCells, 0.0f, float(points - 1)));
        last = static_cast<int>(std::clamp(std::floor(b) + 1 + kCells, 0.0f, float(points - 1)));
        return true;
    };
    const btVector3& lo = proxy->m_aabbMin;
    const btVector3& hi = proxy->m_aabbMax;
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!gridRange(lo.x(), hi.x(), o.x(), scale.x(), field.fieldCols, c0, c1) ||
        !gridRange(lo.z(), hi.z(), o.z(), scale.z(), field.fieldRows, r0, r1)) {
        return false;
    }
    const int b = ColliderState::kHeightBlock;
    float top = -std::numeric_limits<float>::infinity();
    // Both ends are inclusive, so a block that is only partly under the footprint adds its whole
    // top. That can raise the limit but not lower it.
    for (int br = r0 / b; br <= r1 / b; ++br) {
        for (int bc = c0 / b; bc <= c1 / b; ++bc)
            top =
                std::max(top, field.blockTops[static_cast<std::size_t>(br * field.blockCols + bc)]);
    }
    // Bullet centres a height field on the middle of its height range, so heightMid is taken off
    // before scaling. With top 12, heightMid 10, scale 1 and origin height 10 the ground reaches
    // 12, and the bounds must start above 12.1.
    return lo.y() > o.y() + (top - field.heightMid) * scale.y() + kClearance;
}

// Stands in front of Bullet's narrow phase and returns early for pairs whose test can be spared.
// What is not ruled out goes to the default callback.
void WorldImpl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
    // A new pair has no algorithm yet; the default callback creates it, so a pair's first pass is
    // not cut short here.
    if (pair.m_algorithm != nullptr) {
        const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // A compound's test makes and drops the pair's manifolds as its children meet: always run.
        if (o0->getUserIndex() == kActorCollider && o1->getUserIndex() == kActorCollider &&
            !o0->getCollisionShape()->isCompound() && !o1->getCollisionShape()->isCompound()) {
            const auto& c0 = *static_cast<const ColliderState*>(o0->getUserPointer());
            const auto& c1 = *static_cast<const ColliderState*>(o1->getUserPointer());
            // collectPairs drops pairs by this same test, so skipping the work here loses no
            // report.
            if (unheard(c0, c1))
                return;
        }
        // A shape high over the ground with no contact kept: the test would find nothing.
        const bool field0 = o0->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
        const btCollisionObject* fieldObject = field0 ? o0 : o1;
        const btCollisionObject* other = field0 ? o1 : o0;
        // The user index is checked because the field's user pointer is read as a ColliderState
        // below, which would be wrong for a body.
        if (fieldObject->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE &&
            fieldObject->getUserIndex() == kActorCollider &&
            other->getCollisionShape()->isConvex()) {
            static btManifoldArray manifolds;  // keeps its room from pair to pair
            // getAllContactManifolds appends, so manifolds of the previous pair must go first.
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            // A manifold that still holds points must go through the algorithm, which refreshes
            // them and lets them lapse. Skipping it would keep an old contact alive.
            const bool empty = manifolds.size() == 1 && manifolds[0]->getNumContacts() == 0;
            if (empty &&
                clearAbove(*static_cast<const ColliderState*>(fieldObject->getUserPointer()),
                           *fieldObject, *other)) {
                return;
            }
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Finds the collider behind one side of a manifold. For a compound body the child index is used
// directly as an index into parts, so parts must keep the order of the compound's children.
ColliderState* WorldImpl::colliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kActorCollider) {
        return static_cast<ColliderState*>(o->getUserPointer());
    }
    const auto* b = static_cast<const BodyState*>(o->getUserPointer());
    if (b->compound) {
        // An index outside parts yields null, and collectPairs then skips the manifold.
        if (childIndex < 0 || childIndex >= static_cast<int>(b->parts.size()))
            return nullptr;
        return b->parts[static_cast<std::size_t>(childIndex)];
    }
    return b->parts.empty() ? nullptr : b->parts.front();
}

// Turns Bullet's manifolds into records sorted by key, then merges them with the last step's list
// to fill enters, stays, exits and collisions for deliver. No component is called from here.
void WorldImpl::collectPairs() {
    candidates.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0)
            continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderState* c0 = colliderOf(m->getBody0(), first.m_index0);
        ColliderState* c1 = colliderOf(m->getBody1(), first.m_index1);
        if (c0 == nullptr || c1 == nullptr || c0 == c1 || !c0->alive || !c1->alive)
            continue;
        if (unheard(*c0, *c1))
            continue;
        const bool trigger = c0->trigger || c1->trigger;
        if (!trigger && !isSimulated(*c0) && !isSimulated(*c1))
            continue;
        // Distances are negative in overlap, so the smallest one is the deepest point.
        float minDistance = first.getDistance();
        for (int p = 1; p < points; ++p) {
            minDistance = std::min(minDistance, m->getContactPoint(p).getDistance());
        }
        PairRecord r;
        // The lower id becomes side a, whichever way round Bullet holds the pair, so the key is
        // the same from step to step. aIsBody0 keeps the way back to Bullet's order for points and
        // normals.
        r.aIsBody0 = c0->id < c1->id;
        r.a = r.aIsBody0 ? c0 : c1;
        r.b = r.aIsBody0 ? c1 : c0;
        r.key = pairKey(r.a->id, r.b->id, trigger);
        r.manifold = m;
        r.minDistance = minDistance;
        r.trigger = trigger;
        candidates.push_back(r);
    }
    // The merge below needs both lists in key order. `previous` has it already, as touching is
    // filled in that order.
    std::sort(candidates.begin(), candidates.end(),
              [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });

    // Merge with the last step's touching pairs: new ones enter, missing ones exit.
    touching.clear();
    enters.clear();
    stays.clear();
    exits.clear();
    collisions.clear();
    // Cleared together with collisions, whose records hold offsets into this pool.
    contactPool.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    // Walks both lists by smallest key. With candidates 5 and 8 and previous 5 and 7, pair 5
    // stays, 7 ends and 8 is new.
    while (i < candidates.size() || j < previous.size()) {
        if (i < candidates.size() &&
            (j == previous.size() || candidates[i].key < previous[j].key)) {
            PairRecord r = candidates[i];
            // A pair may have several manifolds, which share one key and must give one event. The
            // deepest distance of them all decides the entry.
            for (++i; i < candidates.size() && candidates[i].key == r.key; ++i) {
                r.minDistance = std::min(r.minDistance, candidates[i].minDistance);
            }
            // The pair is left out of touching, so it is tried as a new one again next step. A
            // distance of 0.0005 enters, 0.004 does not.
            if (r.minDistance > kEnterDistance)
                continue;  // near, not yet touching
            if (r.trigger) {
                enters.push_back(r);
                // Also listed as staying, so the entering step delivers both calls.
                stays.push_back(r);
            } else {
                // Deepest points first; normals from b toward a.
                const btPersistentManifold& m = *r.manifold;
                int order[kMaxPoints];
                const int points = std::min(kMaxPoints, m.getNumContacts());
                // Insertion sort over point indices, leaving the manifold as it is. Distances
                // -0.01, -0.03 and 0 give the order 1, 0, 2.
                for (int p = 0; p < points; ++p) {
                    int k = p;
                    const float d = m.getContactPoint(p).getDistance();
                    for (; k > 0 && m.getContactPoint(order[k - 1]).getDistance() > d; --k) {
                        order[k] = order[k - 1];
                    }
                    order[k] = p;
                }
                // Side a's view first, then side b's: each sees the point on the other's
                // surface and the normal pointing at itself.
                r.contactOffset = static_cast<std::uint32_t>(contactPool.size());
                r.contactCount = static_cast<std::uint32_t>(points);
                for (int side = 0; side < 2; ++side) {
                    // True when this side is Bullet's body 0. If a is body 1, side 0 gives false
                    // and side 1 gives true.
                    const bool selfIsBody0 = (side == 0) == r.aIsBody0;
                    for (int p = 0; p < points; ++p) {
                        const btManifoldPoint& cp = m.getContactPoint(order[p]);
                        const btVector3& onOther =
                            selfIsBody0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
                        // Bullet's normal points from body 1 to body 0, so it is flipped when the
                        // receiver is body 1.
                        const btVector3 n =
                            selfIsBody0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                        contactPool.push_back({toEw(onOther), toEw(n)});
                    }
                }
                collisions.push_back(r);
            }
            touching.push_back(r);
        } else if (i == candidates.size() || previous[j].key < candidates[i].key) {
            // A solid pair that ends is dropped without a report; having left the list, it can
            // enter again later.
            if (previous[j].trigger)
                exits.push_back(previous[j]);
            ++j;
        } else {
            // A pair already touching is not measured against kEnterDistance again: one manifold
            // with points keeps it. The loop just steps over its further manifolds.
            const PairRecord& r = candidates[i];
            for (++i; i < candidates.size() && candidates[i].key == r.key; ++i) {
            }
            if (r.trigger)
                stays.push_back(r);
            touching.push_back(r);
            ++j;
        }
    }
    // Hands this step's list to the next one, while the old storage returns for reuse.
    previous.swap(touching);
}

// Calls the hooks from the lists collectPairs left. A hook may disable or destroy things, so the
// alive flags are read again for each side instead of being trusted from collection.
void WorldImpl::deliver() {
    auto deliverTrigger = [](const PairRecord& r, TriggerCall call) {
        for (int side = 0; side < 2; ++side) {
            ColliderState& self = side == 0 ? *r.a : *r.b;
            ColliderState& other = side == 0 ? *r.b : *r.a;
            // A side that left the world hears nothing; the other side is told it left.
            if (!self.alive || (call != TriggerCall::Exit && !other.alive))
                continue;
            // A destroyed collider can't be passed by reference, so even its exit is dropped.
            Collider* otherCollider = other.ref.get();
            if (otherCollider == nullptr)
                continue;
            Object* first = &self.collider->object();
            Object* second =
                self.owner != nullptr && self.owner->alive ? &self.owner->body->object() : nullptr;
            // With collider and body on one object, a second round would call its components
            // twice.
            if (second == first)
                second = nullptr;
            auto hook = [call, otherCollider](Component& c) {
                switch (call) {
                    case TriggerCall::Enter:
                        c.onTriggerEnter(*otherCollider);
                        break;
                    case TriggerCall::Stay:
                        c.onTriggerStay(*otherCollider);
                        break;
                    case TriggerCall::Exit:
                        c.onTriggerExit(*otherCollider);
                        break;
                }
            };
            forEachActiveComponent(*first, hook);
            if (second != nullptr)
                forEachActiveComponent(*second, hook);
        }
    };
    // The order of these loops is the delivery order: all enters come before the first stay, and
    // exits follow the stays.
    for (const PairRecord& r : enters)
        deliverTrigger(r, TriggerCall::Enter);
    for (const PairRecord& r : stays)
        deliverTrigger(r, TriggerCall::Stay);
    for (const PairRecord& r : exits)
        deliverTrigger(r, TriggerCall::Exit);

    for (const PairRecord& r : collisions) {
        for (int side = 0; side < 2; ++side) {
            ColliderState& self = side == 0 ? *r.a : *r.b;
            ColliderState& other = side == 0 ? *r.b : *r.a;
            // Unlike a trigger exit, a collision needs both sides still in the world.
            if (!self.alive || !other.alive)
                continue;
            const bool otherHasBody = other.owner != nullptr && other.owner->alive;
            // The one shared `collision` is refilled for each side, so what a receiver sees lasts
            // only for its call.
            collision.otherCollider = other.collider;
            collision.otherBody = otherHasBody ? other.owner->body : nullptr;
            collision.other =
                otherHasBody ? &other.owner->body->object() : &other.collider->object();
            // Receiver minus other: 5 against 2 along an axis reads 3 on one side and -3 on the
            // other.
            collision.relativeVelocity = velocityOf(self) - velocityOf(other);
            // Side b's points follow side a's. With offset 8 and count 3, side a reads entries 8
            // to 10 and side b 11 to 13.
            const auto view = contactPool.begin() + r.contactOffset + side * r.contactCount;
            collision.contacts.assign(view, view + r.contactCount);
            Object* first = &self.collider->object();
            Object* second =
                self.owner != nullptr && self.owner->alive ? &self.owner->body->object() : nullptr;
            if (second == first)
                second = nullptr;
            const Collision& event = collision;
            auto hook = [&event](Component& c) { c.onCollisionEnter(event); };
            forEachActiveComponent(*first, hook);
            if (second != nullptr)
                forEachActiveComponent(*second, hook);
        }
    }
}

}  // namespace ew::detail

#include "platform/physics/WorldImpl.h"

#include <algorithm>

namespace ew::detail {

bool Broadphase::isPartner(const btBroadphaseProxy& p) {
    const auto* o = static_cast<const btCollisionObject*>(p.m_clientObject);
    return p.m_collisionFilterMask != 0 &&
           (p.m_collisionFilterGroup == kGroupDynamic ||
            (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0);
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                           int shapeType, void* userPtr, int group, int mask,
                                           btDispatcher* dispatcher) {
    btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                         group, mask, dispatcher);
    if (isPartner(*p))
        partners_.push_back(static_cast<btDbvtProxy*>(p));
    return p;
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    std::erase(partners_, static_cast<btDbvtProxy*>(proxy));
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

bool Broadphase::newPartnerNear(const btBroadphaseProxy& p, const btVector3& aabbMin,
                                const btVector3& aabbMax) const {
    // A moved leaf takes the new bounds grown by the tree's margin; twice that is sure to hold it.
    const btVector3 grow(2 * gDbvtMargin, 2 * gDbvtMargin, 2 * gDbvtMargin);
    const btVector3 lo = aabbMin - grow;
    const btVector3 hi = aabbMax + grow;
    for (const btDbvtProxy* q : partners_) {
        if ((q->m_collisionFilterGroup & p.m_collisionFilterMask) == 0 ||
            (p.m_collisionFilterGroup & q->m_collisionFilterMask) == 0) {
            continue;
        }
        const btVector3& qlo = q->leaf->volume.Mins();
        const btVector3& qhi = q->leaf->volume.Maxs();
        if (qlo.x() > hi.x() || qhi.x() < lo.x() || qlo.y() > hi.y() || qhi.y() < lo.y() ||
            qlo.z() > hi.z() || qhi.z() < lo.z()) {
            continue;
        }
        // Near: the look-up meets it, but adds nothing for a pair already there or filtered out.
        auto* a = const_cast<btBroadphaseProxy*>(&p);
        auto* b = const_cast<btDbvtProxy*>(q);
        if (m_paircache->needsBroadphaseCollision(a, b) && m_paircache->findPair(a, b) == nullptr &&
            m_paircache->findPair(b, a) == nullptr) {
            return true;
        }
    }
    return false;
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                         const btVector3& aabbMax, btDispatcher* dispatcher) {
    if (m_prediction != 0 || m_newpairs < m_paircache->getNumOverlappingPairs() ||
        isPartner(*proxy)) {
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    const auto* leaf = static_cast<btDbvtProxy*>(proxy)->leaf;
    const bool held = static_cast<btDbvtProxy*>(proxy)->stage != STAGECOUNT &&
                      leaf->volume.Contain(btDbvtVolume::FromMM(aabbMin, aabbMax));
    // Bounds that stay inside the leaf need no look-up anyway.
    if (held || newPartnerNear(*proxy, aabbMin, aabbMax)) {
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    // The tree is updated as always; only the look-up for pairs is left out, and collide() is
    // not asked to make up for it.
    m_deferedcollide = true;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = false;
}

}  // namespace ew::detail

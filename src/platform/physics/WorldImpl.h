#pragma once
// Private to ew_physics: the Bullet side of PhysicsWorld. Only this folder's .cpp files include
// it (Bullet's include path is private to the library).
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RaycastHit.h"

namespace ew {

class Collider;
class Component;
class Engine;
class Object;
class PhysicsWorld;
class RigidBody;
class WheelCollider;

namespace detail {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 toEw(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat toEw(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Bullet's user index on each collision object says what its user pointer is.
enum ActorKind : int { kActorCollider = 1, kActorBody = 2 };

// Broadphase groups: static colliders never pair with each other.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
constexpr int kMaskStatic = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

// What a collider is in Bullet.
enum class Role : std::uint8_t {
    None,             // not built yet
    Part,             // a solid piece of its body's shape
    AttachedTrigger,  // a trigger of a body: own no-response object that follows the body
    Static,           // own object, no body, never moved since it joined
    Moved,            // own object, no body, moved by code: pushed every step
};

// Summary of an object's parent chain: grows when any transform on it changes; the parent
// part changes when the chain is re-parented.
struct ChainSig {
    std::uint64_t versions = 0;
    std::uint64_t parents = 0;
    friend bool operator==(const ChainSig&, const ChainSig&) = default;
};
// From `from` up to (not including) `stop`, or to the root when stop is not on the chain.
ChainSig chainSig(const Object& from, const Object* stop);
// False only when nothing on the object's parent chain changed since the move clock stood at
// `seen` (see Engine::moveClock): then its chainSig is still the one taken then.
bool movedSince(const Object& o, std::uint64_t seen);

struct BodyState;

struct ColliderState {
    Collider* collider = nullptr;  // valid while alive
    Ref<Collider> ref;             // for naming the collider after it left the world
    std::uint32_t id = 0;          // join order; sorts contact pairs
    bool alive = true;
    bool trigger = false;
    bool hearsBodiesOnly = false;
    bool needsOwner = true;
    bool shapeDirty = true;
    bool provisional = false;  // pose taken outside a step: the first step's look is no move
    Role role = Role::None;
    BodyState* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> own;  // Static, Moved and AttachedTrigger
    bool ownInWorld = false;
    std::vector<float> heights;  // a height field's data, which its shape points into
    float heightMid = 0;         // halfway between its lowest and highest point
    // The highest point of each block of kHeightBlock x kHeightBlock points, row by row.
    static constexpr int kHeightBlock = 8;
    std::vector<float> blockTops;
    int blockCols = 0;
    int fieldCols = 0;  // points along X and Z
    int fieldRows = 0;
    btTransform local = btTransform::getIdentity();  // pose in the body (Part, AttachedTrigger)
    ChainSig sig;            // to the root, or to the owner's object for parts of a body
    std::uint64_t seen = 0;  // move clock when sig was taken
    Vec3 scale{1, 1, 1};     // lossy scale the shape was built with
    std::size_t slot = 0;    // index in WorldImpl::colliders
};

struct WheelState {
    WheelCollider* wheel = nullptr;
    Ref<WheelCollider> ref;
    bool alive = true;
    bool needsOwner = true;
    BodyState* owner = nullptr;
    int index = -1;  // in the owner's vehicle
    ChainSig sig;    // relative to the owner's object
    std::uint64_t seen = 0;
    float rpm = 0;
    float spin = 0;  // rad, accumulated roll
    bool grounded = false;
    float suspensionLength = -1;  // m, last step's; below 0 before the first step
    std::size_t slot = 0;
};

struct BodyState;

// Wheel rays of one body: skip the body's own parts and every trigger.
class WheelRaycaster final : public btVehicleRaycaster {
  public:
    WheelRaycaster(btCollisionWorld& world, const BodyState& body) : world_(world), body_(body) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

  private:
    btCollisionWorld& world_;
    const BodyState& body_;
};

struct BodyState {
    RigidBody* body = nullptr;  // valid while alive
    Ref<RigidBody> ref;
    std::uint32_t id = 0;
    bool alive = true;
    bool joined = true;  // its subtree's colliders still have to look for it
    bool shapeDirty = true;
    bool vehicleDirty = false;
    bool inWorld = false;
    bool placed = false;  // pose taken from the transform at least once
    bool wasActive = false;
    bool dynamic = false;        // simulated (not kinematic)
    std::size_t slot = 0;        // index in WorldImpl::bodies
    std::size_t solidCount = 0;  // parts built into the shape
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> parts;  // parts[i] is compound child i (or the single shape)
    std::vector<WheelState*> wheels;    // wheels[i] is vehicle wheel i
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    ChainSig sig;
    std::uint64_t seen = 0;  // move clock when sig was taken
    bool watched = false;    // in WorldImpl::kinematicWatch
    Vec3 scale{1, 1, 1};     // of the body's object, which sizes and places its parts
    btVector3 preVelocity{0, 0, 0};
    bool movePos = false;
    bool moveRot = false;
    btVector3 moveTargetPos{0, 0, 0};
    btQuaternion moveTargetRot = btQuaternion::getIdentity();
};

// Pairs from one step, keyed by the two colliders' ids (lower first) and the kind.
struct PairRecord {
    std::uint64_t key = 0;
    ColliderState* a = nullptr;  // lower id
    ColliderState* b = nullptr;
    const btPersistentManifold* manifold = nullptr;  // valid until delivery starts
    float minDistance = 0;
    bool trigger = false;
    bool aIsBody0 = true;  // side a is the manifold's body 0
    std::uint32_t contactOffset = 0;
    std::uint32_t contactCount = 0;
};

struct QueryHit {
    ColliderState* collider;
    btVector3 point;
    btVector3 normal;
    float distance;
};

// Bullet's world with two per-step passes made lazy. Bullet never moves static or kinematic
// objects itself: their bounds change only when we place them or change their shape, which
// bumps the object's update revision, so unmoved ones keep last step's bounds. A kinematic body
// that stands still keeps its zero velocity without working it out again.
//
// Only the kinematic bodies on the watch list can be moving: a body joins it whenever its pose,
// velocity or kind may have changed, and leaves once a step finds it still. The others keep
// their zero velocity untouched, as the full pass would.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config,
                  std::vector<BodyState*>& kinematicWatch)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config),
          kinematicWatch_(kinematicWatch) {}
    // Makes the next step refresh the object's bounds (a compound child moved, it re-joined).
    static void boundsChanged(btCollisionObject& o) { o.setUserIndex3(kBoundsStale); }
    void updateAabbs() override;

    // The solver's gyroscopic term is exactly zero for a body that does not turn, and working
    // it out is most of the solver's work for bodies in free flight: only turning ones get it.
    void solveConstraints(btContactSolverInfo& info) override;

  protected:
    void saveKinematicState(btScalar timeStep) override;
    // Without a body that sweeps continuously this only resets each body's hit fraction.
    void createPredictiveContacts(btScalar timeStep) override;
    // Bullet's damping (this world never turns on its additional damping), with its powers
    // kept for the rates and step they were taken for.
    void predictUnconstraintMotion(btScalar timeStep) override;

  public:
    // No body here has a motion state to copy poses into.
    void synchronizeMotionStates() override {}

  private:
    static constexpr int kBoundsStale = -1;  // user index 3: revision the bounds were taken at
    std::vector<BodyState*>& kinematicWatch_;
    struct Damping {
        float rate = -1;
        float step = 0;
        float factor = 1;
    };
    Damping linearDamping_, angularDamping_;
};

// Bullet's two-tree broadphase with one shortcut that changes none of its results. A moved leaf
// is normally looked up in both trees for new pairs. A solid kinematic or static leaf can pair
// only with a trigger or a simulated body, so when none of those is near, the look-up is left
// out. The look-up also counts the leaves it meets, and that count sizes the next pair clean-up:
// it is skipped only once the count has reached the number of pairs, where the clean-up looks
// at every pair whatever the count. An object's flags and groups never change while it is in
// the world (it leaves and comes back), so a proxy is a partner for the whole of its life.
class Broadphase final : public btDbvtBroadphase {
  public:
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int group, int mask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

  private:
    static bool isPartner(const btBroadphaseProxy& p);
    // A trigger or simulated body near the bounds that has no pair with p yet.
    bool newPartnerNear(const btBroadphaseProxy& p, const btVector3& aabbMin,
                        const btVector3& aabbMax) const;
    std::vector<btDbvtProxy*> partners_;  // triggers and simulated bodies that can pair
};

// Keeps parts of one body apart and skips pairs that could never report or respond.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct WorldImpl {
    WorldImpl();
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Registry, called by the components.
    ColliderState* addCollider(Collider& c);
    void removeCollider(ColliderState& s);
    void colliderChanged(ColliderState& s);
    BodyState* addBody(RigidBody& b);
    void removeBody(BodyState& s);
    void applyBodySettings(BodyState& s);  // mass, gravity, kinematic, drag, constraints
    WheelState* addWheel(WheelCollider& w);
    void removeWheel(WheelState& s);
    void wheelChanged(WheelState& s);

    // The step and its phases.
    void step(float dt);
    void flushStructure();
    void compact();
    void pushPoses(float dt);
    void writeBack(float dt);
    void collectPairs();
    void deliver();
    void reap();

    // Structure helpers.
    BodyState* findOwner(const Object& from) const;
    void resolveOwner(ColliderState& s);
    void resolveOwner(WheelState& s);
    void buildShape(ColliderState& s);
    void placeOwnObject(ColliderState& s);
    void addOwnObject(ColliderState& s);
    void removeOwnObject(ColliderState& s);
    void rebuildBody(BodyState& b);
    void addBodyToWorld(BodyState& b);
    void removeBodyFromWorld(BodyState& b);
    void updateMassProps(BodyState& b);
    // Puts a body on the kinematic watch list (DynamicsWorld); off it when it leaves the world.
    void watchKinematic(BodyState& b);
    void unwatchKinematic(BodyState& b);
    void rebuildVehicle(BodyState& b);
    void pushVehicle(BodyState& b, float dt);
    void readVehicle(BodyState& b, float dt);
    btTransform bodyPose(const BodyState& b) const;
    btTransform colliderWorldPose(const ColliderState& s) const;
    btTransform localInBody(const ColliderState& s) const;

    // Contacts: the collider that a Bullet object (and child index) stands for.
    static ColliderState* colliderOf(const btCollisionObject* o, int childIndex);
    // A pair that a trigger hearing only bodies has with a collider without one.
    static bool unheard(const ColliderState& a, const ColliderState& b) {
        auto bodiless = [](const ColliderState& s) {
            return s.owner == nullptr || !s.owner->alive;
        };
        return (a.trigger && a.hearsBodiesOnly && bodiless(b)) ||
               (b.trigger && b.hearsBodiesOnly && bodiless(a));
    }
    // Bullet's pair test, left out for unheard pairs once the pair has its algorithm (and so
    // the contact manifold Bullet keeps for it, which then stays as the first test left it).
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    // True when the object's bounds are clear above every point of the height field below
    // them: Bullet's test of the pair would look at no triangle.
    static bool clearAbove(const ColliderState& field, const btCollisionObject& fieldObject,
                           const btCollisionObject& other);
    static bool isSimulated(const ColliderState& s) {
        return s.owner != nullptr && s.owner->alive && s.owner->dynamic;
    }
    static Vec3 velocityOf(const ColliderState& s) {
        return s.owner != nullptr && s.owner->alive ? toEw(s.owner->preVelocity) : Vec3{};
    }
    // Queries.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      unsigned layerMask, bool hitTriggers, const Object* ignore);
    void sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                       unsigned layerMask, bool hitTriggers, bool hitHeightFields,
                       std::vector<RaycastHit>& out);
    void overlapSphere(const Vec3& center, float radius, unsigned layerMask, bool hitTriggers,
                       std::vector<Collider*>& out);
    bool acceptsQuery(const ColliderState* s, unsigned layerMask, bool hitTriggers) const;
    float clipToWorld(const btVector3& from, const btVector3& dir, float length,
                      float inflate) const;
    void fillHit(RaycastHit& hit, ColliderState& s, const btVector3& point, const btVector3& normal,
                 float distance) const;

    // Bullet's default pools hold 4096 contact manifolds and pair algorithms, 4.6 MB made
    // resident up front; the busiest level peaks near 150 pairs. Past the pool Bullet takes
    // heap memory, so a bigger scene still works.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::vector<BodyState*> kinematicWatch;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config, kinematicWatch};
    PairFilter pairFilter;
    btEmptyShape emptyShape;
    btSphereShape querySphere{0.5f};
    btCollisionObject queryObject;

    std::vector<std::unique_ptr<ColliderState>> colliders;  // join order; null where gone
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<std::unique_ptr<WheelState>> wheels;
    std::size_t liveColliders = 0;
    std::size_t liveBodies = 0;
    // Gone states wait one step (a contact pair may still name them); then they are freed.
    std::vector<std::unique_ptr<ColliderState>> deadColliders, reapColliders;
    std::vector<std::unique_ptr<BodyState>> deadBodies, reapBodies;
    std::vector<std::unique_ptr<WheelState>> deadWheels, reapWheels;
    std::uint32_t nextId = 1;
    std::uint64_t clock = 0;  // the engine's move clock at this step; older between steps
    bool structureDirty = false;
    bool needsCompact = false;
    bool inStep = false;
    std::vector<Collider*> scratchColliders;
    std::vector<WheelCollider*> scratchWheels;

    // Contact bookkeeping, reused every step.
    std::vector<PairRecord> candidates;
    std::vector<PairRecord> touching;  // this step, sorted
    std::vector<PairRecord> previous;  // last step, sorted
    std::vector<PairRecord> enters, stays, exits, collisions;
    std::vector<ContactPoint> contactPool;
    Collision collision;  // filled per delivery
    std::vector<QueryHit> queryHits;
};

}  // namespace detail
}  // namespace ew

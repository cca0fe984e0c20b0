// Physics step cost at the 0.02 s step: our layer (components, contacts, queries) against the
// same scene written directly on Bullet, so the layer's cost shows as a ratio.
//
//  Game:   100 simulated boxes tossed about a ground, 50 triggers on moving kinematic objects,
//          50 ray casts per step. Goal: our step at most 0.5 ms.
//  Stress: 500 boxes dropped into a pile, 100 moving triggers, 100 ray casts per step.
//  Goal for both: ours at most 1.15 x plain Bullet.
//
// Each case runs a fixed number of steps from the same start, so both sides do the same work.
// "allocs/step" counts operator new calls during the timed steps.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/services/Log.h"

// Counting replacements of the global allocation functions; GCC cannot see that this delete
// matches this new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Runs one scene through two implementations, one calling Bullet directly and one going through
// engine components, and compares their fastest times. Start poses, trigger paths, kicks and rays
// come from functions of index and step alone, so both sides get the same input. A template runner
// builds a scene, takes one untimed step, clears the enter counts, then times the rest. Replaced
// global allocation functions feed the counter below, which the runner reads before and after the
// timed loop. A custom reporter collects the minimum of the repetitions and prints the ratios once
// all cases are done.
std::atomic<long long> gAllocations{0};
}  // namespace

// malloc(0) may return null, which would look like a failure here, so an empty request asks for
// one byte. Relaxed order is enough because only the total is read. The default array form calls
// this one, so array allocations are counted too.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kDt = ew::Time::kFixedDeltaTime;
constexpr float kFriction = 0.6f;  // what the layer gives every collider
constexpr float kSleep = 0.1f;     // the layer's sleeping thresholds, m/s and rad/s
// The layer's default angular drag of 0.05 per second, as Bullet damping.
const float kAngularDamping = 1.0f - std::pow(1.0f - 0.05f * kDt, 1.0f / kDt);

struct WorldSize {
    int boxes;
    int triggers;
    int rays;
    int steps;
    bool pile;  // stacked and dropped (stress) or spread and tossed (game)
};
// At 0.02 s a step, 500 steps are 10 s of simulated time and the 300 of the stress world are 6 s.
constexpr WorldSize kGame{100, 50, 50, 500, false};
constexpr WorldSize kStress{500, 100, 100, 300, true};

// The scene, as plain numbers both sides build from.
ew::Vec3 boxStart(const WorldSize& s, int i) {
    if (s.pile) {
        const int layer = i / 100;
        // Boxes are 1 m wide, so 1.05 leaves a gap of 0.05 m and nothing overlaps at the start.
        // Box 234 is layer 2, cell 34: x = 4 * 1.05 - 4.7 = -0.5, y = 2 + 2.4 = 4.4, z = 3.15 -
        // 4.7 + 0.4 = -1.15.
        const int cell = i % 100;
        // Rows shifted a little per layer so the stacks topple into a pile.
        return {(cell % 10) * 1.05f - 4.7f + 0.3f * (layer % 2), 2.0f + layer * 1.2f,
                (cell / 10) * 1.05f - 4.7f + 0.2f * (layer % 3)};
    }
    // A grid with 4 m between boxes, at heights of 1, 3 and 5 m: box 57 starts at (10, 1, 2).
    return {(i % 10) * 4.0f - 18.0f, 1.0f + (i % 3) * 2.0f, (i / 10) * 4.0f - 18.0f};
}
// Every 2 s the game world's boxes are tossed up again, as explosions would.
bool kickStep(const WorldSize& s, int step) {
    // 100 steps of 0.02 s make the 2 s. Step 0 must be ruled out because 0 % 100 is also 0.
    return !s.pile && step > 0 && step % 100 == 0;
}
ew::Vec3 kick(int i) {
    // The sideways part differs from box to box so that they scatter: box 8 gets (0.5, 6, -0.8).
    return {((i % 5) - 2) * 0.5f, 6.0f, ((i % 7) - 3) * 0.4f};
}
ew::Vec3 triggerAt(const WorldSize& s, int i, int step) {
    // Each trigger circles the origin at its own radius and speed, 0.5 to 1.25 rad/s. The position
    // is computed from the step number, not added up, so no error builds up and both sides agree.
    // The lowest ones, at 0.6 m with a radius of 1 m, reach into the ground, whose top is at 0.
    const float radius = (s.pile ? 2.0f : 5.0f) + (i % 10) * (s.pile ? 0.5f : 1.5f);
    const float angle = i * 0.7f + step * kDt * (0.5f + (i % 4) * 0.25f);
    return {radius * std::cos(angle), 0.6f + (i % 3) * 0.8f, radius * std::sin(angle)};
}
ew::Vec3 rayStart(const WorldSize& s, int i) {
    // 100 rays fill a 10 by 10 grid. 50 rays use rows of 7, so ray 49 is alone in an eighth row,
    // at x = -19.25, z = 19.25. All start above the ground and end 30 m below zero, so each has at
    // least the ground to hit.
    const int side = s.rays >= 100 ? 10 : 7;
    const float spacing = s.pile ? 1.1f : 5.5f;
    return {(i % side) * spacing - side * spacing * 0.5f, 30.0f,
            (i / side) * spacing - side * spacing * 0.5f};
}
constexpr float kRayLength = 60.0f;
constexpr float kTriggerRadius = 1.0f;

btVector3 bt(const ew::Vec3& v) {
    return {v.x, v.y, v.z};
}

// ---- plain Bullet ----

class PlainScene {
  public:
    explicit PlainScene(const WorldSize& sizes) : sizes_(sizes) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        ground_.setCollisionShape(&groundShape_);
        // The box is 0.5 m in half height, so its top lies at y = 0.
        ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground_.setFriction(kFriction);
        // Index 0 marks whatever is not a trigger, the ground and the boxes alike; triggers get 1
        // and up. step() uses this to drop pairs without a trigger.
        ground_.setUserIndex(0);
        world_.addCollisionObject(&ground_, btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // In the order the layer adds them: statics and triggers, then bodies.
        for (int i = 0; i < sizes.triggers; ++i) {
            auto t = std::make_unique<btCollisionObject>();
            t->setCollisionShape(&triggerShape_);
            // Kinematic because step() places it by hand; without contact response the boxes pass
            // through it while Bullet still reports the contacts.
            t->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet skips a pair when neither object is active, so a trigger that fell asleep
            // would lose its overlaps with sleeping boxes.
            t->forceActivationState(DISABLE_DEACTIVATION);
            t->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), bt(triggerAt(sizes, i, 0))));
            t->setUserIndex(1 + i);
            world_.addCollisionObject(t.get(), btBroadphaseProxy::KinematicFilter,
                                      btBroadphaseProxy::AllFilter);
            triggers_.push_back(std::move(t));
        }
        for (int i = 0; i < sizes.boxes; ++i) {
            btVector3 inertia;
            boxShape_.calculateLocalInertia(1.0f, inertia);
            // With no motion state, the start pose comes from the info and step() reads the pose
            // from the body itself.
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape_, inertia);
            info.m_friction = kFriction;
            info.m_linearSleepingThreshold = kSleep;
            info.m_angularSleepingThreshold = kSleep;
            info.m_startWorldTransform.setOrigin(bt(boxStart(sizes, i)));
            info.m_angularDamping = kAngularDamping;
            auto body = std::make_unique<btRigidBody>(info);
            body->setUserIndex(0);
            world_.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter,
                                btBroadphaseProxy::AllFilter);
            bodies_.push_back(std::move(body));
        }
        poses_.resize(bodies_.size());
        // Room for 1024 pairs up front, so that growing lists do not add to the allocation count
        // in the timed steps.
        pairs_.reserve(1024);
        touching_.reserve(1024);
        previous_.reserve(1024);
    }
    ~PlainScene() {
        // The world keeps plain pointers, and these objects are declared after it and so destroyed
        // before it. They must be taken out first, or its destructor would reach freed objects.
        for (auto& t : triggers_)
            world_.removeCollisionObject(t.get());
        for (auto& b : bodies_)
            world_.removeRigidBody(b.get());
        world_.removeCollisionObject(&ground_);
    }

    void step() {
        // Counts from 1, since the constructor has already placed the triggers for step 0.
        const int k = ++step_;
        for (int i = 0; i < sizes_.triggers; ++i) {
            triggers_[i]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), bt(triggerAt(sizes_, i, k))));
        }
        if (kickStep(sizes_, k)) {
            for (int i = 0; i < sizes_.boxes; ++i) {
                bodies_[i]->setLinearVelocity(bt(kick(i)));
                // Setting a velocity does not wake a sleeping body, so without this a box at rest
                // would ignore the kick.
                bodies_[i]->activate(true);
            }
        }
        // With 0 as the substep limit Bullet takes exactly one step of the given length and
        // neither saves up time nor interpolates.
        world_.stepSimulation(kDt, 0, kDt);
        // What a renderer needs.
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            poses_[i] = bodies_[i]->getWorldTransform();
        // Trigger overlaps, compared with the last step for enters and exits.
        // A pair enters on real overlap and stays while Bullet keeps a contact, as in the layer.
        pairs_.clear();
        for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
            const btPersistentManifold* pm = dispatcher_.getManifoldByIndexInternal(m);
            const int a = pm->getBody0()->getUserIndex();
            const int b = pm->getBody1()->getUserIndex();
            if ((a == 0 && b == 0) || pm->getNumContacts() == 0)
                continue;
            // The smallest distance is the deepest point; a negative one means penetration, and
            // Bullet also keeps points that are still slightly apart.
            float minDistance = pm->getContactPoint(0).getDistance();
            for (int p = 1; p < pm->getNumContacts(); ++p) {
                minDistance = std::min(minDistance, pm->getContactPoint(p).getDistance());
            }
            // Folds both addresses into one number to sort and match by. It stays the same from
            // step to step because the objects never move in memory while the scene lives.
            pairs_.push_back({reinterpret_cast<std::uintptr_t>(pm->getBody0()) ^
                                  (reinterpret_cast<std::uintptr_t>(pm->getBody1()) << 1),
                              minDistance});
        }
        // Manifolds come in the dispatcher's own order, while the merge below needs both lists
        // ascending. previous_ already is, because touching_ is filled in key order.
        std::sort(pairs_.begin(), pairs_.end(),
                  [](const Pair& x, const Pair& y) { return x.key < y.key; });
        touching_.clear();
        std::size_t i = 0;
        std::size_t j = 0;
        // Merges the two sorted lists. With keys 3, 5, 9 now and 5, 7 before, 3 and 9 are new, 5
        // stays and 7 has left.
        while (i < pairs_.size() || j < previous_.size()) {
            if (j == previous_.size() || (i < pairs_.size() && pairs_[i].key < previous_[j].key)) {
                // A new pair that is near but not yet touching is not recorded, so the next step
                // treats it as new again and it can still enter then.
                if (pairs_[i].minDistance <= 0.001f) {
                    ++enters;
                    touching_.push_back(pairs_[i]);
                }
                ++i;
            } else if (i == pairs_.size() || previous_[j].key < pairs_[i].key) {
                ++exits;
                ++j;
            } else {
                touching_.push_back(pairs_[i]);
                ++i;
                ++j;
            }
        }
        // Swapping keeps the storage of both vectors for reuse, so no step has to allocate a fresh
        // list.
        previous_.swap(touching_);
        for (int r = 0; r < sizes_.rays; ++r) {
            const btVector3 from = bt(rayStart(sizes_, r));
            const btVector3 to = from + btVector3(0, -kRayLength, 0);
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            world_.rayTest(from, to, ray);
            rayHits += ray.hasHit() ? 1 : 0;
        }
    }

    long long enters = 0;
    long long exits = 0;
    long long rayHits = 0;

  private:
    WorldSize sizes_;
    int step_ = 0;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    // Built from the four members above, so it must stay declared after them.
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape groundShape_{btVector3(100, 0.5f, 100)};
    btBoxShape boxShape_{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape triggerShape_{kTriggerRadius};
    btCollisionObject ground_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btCollisionObject>> triggers_;
    std::vector<btTransform> poses_;
    struct Pair {
        std::uintptr_t key;
        float minDistance;
    };
    std::vector<Pair> pairs_;
    std::vector<Pair> touching_;
    std::vector<Pair> previous_;
};

// ---- our layer ----

long long gEnters = 0;
long long gExits = 0;

// Counts each pair once, as the plain side does: a pair of two triggers is told to both.
class TriggerCounter : public ew::Component {
  public:
    void onTriggerEnter(ew::Collider& other) override { gEnters += counts(other) ? 1 : 0; }
    void onTriggerExit(ew::Collider& other) override { gExits += counts(other) ? 1 : 0; }

  private:
    bool counts(const ew::Collider& other) const {
        // When both are triggers, each is told about the other, and only the one whose object has
        // the higher address counts. A box carries no counter, so its pair is counted by the
        // trigger.
        return !other.isTrigger() || &other.object() < &object();
    }
};

class OurScene {
  public:
    explicit OurScene(const WorldSize& sizes)
        : sizes_(sizes), world_(engine_.addSystem<ew::PhysicsWorld>()) {
        ew::Log::setStderrEnabled(false);
        ew::Object& ground = engine_.createObject("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        // Full edge lengths here, where Bullet's box shape takes half extents: 200 x 1 x 200 is
        // the same ground as 100, 0.5, 100.
        ground.addComponent<ew::BoxCollider>(ew::Vec3{200, 1, 200});
        for (int i = 0; i < sizes.boxes; ++i) {
            ew::Object& o = engine_.createObject("box");
            o.transform().setPosition(boxStart(sizes, i));
            o.addComponent<ew::BoxCollider>(ew::Vec3{1, 1, 1});
            boxes_.push_back(&o.addComponent<ew::RigidBody>(1.0f));
        }
        for (int i = 0; i < sizes.triggers; ++i) {
            ew::Object& o = engine_.createObject("trigger");
            o.transform().setPosition(triggerAt(sizes, i, 0));
            o.addComponent<ew::RigidBody>().setKinematic(true);
            o.addComponent<ew::SphereCollider>(kTriggerRadius).setTrigger(true);
            o.addComponent<TriggerCounter>();
            triggers_.push_back(&o.transform());
        }
    }

    void step() {
        const int k = ++step_;
        for (int i = 0; i < sizes_.triggers; ++i)
            triggers_[i]->setPosition(triggerAt(sizes_, i, k));
        if (kickStep(sizes_, k)) {
            for (int i = 0; i < sizes_.boxes; ++i)
                boxes_[i]->setVelocity(kick(i));
        }
        engine_.frame(kDt);
        for (int r = 0; r < sizes_.rays; ++r) {
            const ew::Ray ray{rayStart(sizes_, r), {0, -1, 0}};
            rayHits += world_.raycast(ray, kRayLength).has_value() ? 1 : 0;
        }
    }

    long long rayHits = 0;

  private:
    WorldSize sizes_;
    int step_ = 0;
    // Must come before world_, whose initialiser adds the physics system to this engine.
    ew::Engine engine_;
    ew::PhysicsWorld& world_;
    std::vector<ew::RigidBody*> boxes_;
    std::vector<ew::Transform*> triggers_;
};

template <class Scene>
void runSteps(benchmark::State& state, const WorldSize& sizes) {
    Scene scene(sizes);
    scene.step();  // the first step builds the world
    // Enters of the untimed first step are dropped, so the counter covers the timed steps alone.
    gEnters = gExits = 0;
    if constexpr (std::is_same_v<Scene, PlainScene>)
        scene.enters = scene.exits = 0;
    // Read after the scene is built, so its construction is not counted.
    const long long allocationsBefore = gAllocations.load();
    for (auto _ : state)
        scene.step();
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs/step"] =
        static_cast<double>(gAllocations.load() - allocationsBefore) / steps;
    // rayHits is not cleared after the first step, hence one step more in the divisor.
    state.counters["rayHits/step"] = static_cast<double>(scene.rayHits) / (steps + 1);
    if constexpr (std::is_same_v<Scene, PlainScene>) {
        state.counters["enters"] = static_cast<double>(scene.enters);
    } else {
        state.counters["enters"] = static_cast<double>(gEnters);
    }
}

// Needs at least one value; for an empty vector min_element returns end(), which must not be read.
double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void BM_GameWorld_Ours(benchmark::State& s) {
    runSteps<OurScene>(s, kGame);
}
void BM_GameWorld_Plain(benchmark::State& s) {
    runSteps<PlainScene>(s, kGame);
}
void BM_StressWorld_Ours(benchmark::State& s) {
    runSteps<OurScene>(s, kStress);
}
void BM_StressWorld_Plain(benchmark::State& s) {
    runSteps<PlainScene>(s, kStress);
}

// The step count is fixed because a step's cost depends on how far the scene has settled. Each
// repetition builds a new scene, and the name "min" must match the one RatioReporter looks for.
#define EW_PHYSICS_CASE(fn, sizes)          \
    BENCHMARK(fn)                           \
        ->Iterations((sizes).steps)         \
        ->Repetitions(5)                    \
        ->ComputeStatistics("min", minimum) \
        ->Unit(benchmark::kMillisecond)     \
        ->UseRealTime()

EW_PHYSICS_CASE(BM_GameWorld_Plain, kGame);
EW_PHYSICS_CASE(BM_GameWorld_Ours, kGame);
EW_PHYSICS_CASE(BM_StressWorld_Plain, kStress);
EW_PHYSICS_CASE(BM_StressWorld_Ours, kStress);

// Prints the ratios of the fastest repetitions after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                // Keyed by the bare function name, without the suffixes for iterations and
                // repeats, so Finalize() can look it up. The value is the time per step in the
                // case's unit, milliseconds.
                best_[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* name : {"BM_GameWorld", "BM_StressWorld"}) {
            const auto ours = best_.find(std::string(name) + "_Ours");
            const auto plain = best_.find(std::string(name) + "_Plain");
            // A command-line filter may have left out one side, and then there is no ratio to
            // print.
            if (ours == best_.end() || plain == best_.end())
                continue;
            // Below 1 the layer is faster; 0.46 ms against 0.40 ms prints 1.150.
            std::printf("%s: ours %.3f ms/step, plain Bullet %.3f ms/step, ratio %.3f\n", name,
                        ours->second, plain->second, ours->second / plain->second);
        }
    }

  private:
    std::map<std::string, double> best_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows from argv, so anything left is an unknown
    // argument and ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

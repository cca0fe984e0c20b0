#pragma once
// The frame loop and everything it owns: objects, components, time, timed routines and calls,
// deferred destruction, scenes and plugged-in systems.
//
// One frame, in order (frame()):
//  1. systems' frameBegin: input and UI events, then the calls other threads post()ed
//  2. physics steps: while the accumulator holds a full 0.02 s step of scaled time,
//     components' fixedUpdate, then systems' physicsStep (world step, contacts)
//  3. start() of components that became active since the last frame
//  4. update() of every active component, in creation order
//  5. timed routines and timed calls whose time has come
//  6. lateUpdate() of components, then systems' lateFrame
//  7. systems' draw
//  8. end-of-frame waits, destruction, a requested scene load, systems' endOfFrame
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace ew {

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the last one made and not yet gone), for scene-singleton
    // lookups. Null when none exists.
    static Engine* current();

    void frame(float deltaSeconds);
    bool inFrame() const { return inFrame_; }  // inside frame(), its end-of-frame work included
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    float timeScale() const { return time_.timeScale; }

    // Objects. A new object is a root of the active scene unless given a parent.
    Object& createObject(std::string name, Object* parent = nullptr);
    Object& instantiate(const Prefab& prefab, Object* parent = nullptr);
    Object& instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                        Object* parent = nullptr);
    void destroy(Object& object, float delaySeconds = 0);
    void destroy(Component& component);
    void dontDestroyOnLoad(Object& object);
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    Object* findObject(std::string_view name) const;  // active roots and their descendants

    // Groups creation so that awake/onEnable run once every field of the group is set.
    void beginBuild() { ++buildDepth_; }
    void endBuild();

    // First live component of type T whose object is active in the hierarchy, in creation
    // order. A scan: meant for lookups that are cached afterwards.
    template <class T>
    T* findFirst() const {
        for (Component* c : components_) {
            if (c == nullptr || c->destroyRequested_ || !c->object_->activeInHierarchy())
                continue;
            if (auto* t = dynamic_cast<T*>(c))
                return t;
        }
        return nullptr;
    }

    // Systems.
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems_.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* system() const {
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get()))
                return t;
        }
        return nullptr;
    }

    SceneManager& scenes() { return scenes_; }
    const SceneManager& scenes() const { return scenes_; }

    // Hands work finished on another thread to the main loop: fn runs on the thread that calls
    // frame(), at step 1 of the next frame, calls in the order they were posted. Safe from any
    // thread; calls still waiting when the engine goes are dropped.
    void post(std::function<void()> fn);

    // The app went to the background (a left window) or came back: tells every active
    // component. Systems hear (appNotice) only of notices from outside the run; those the run
    // makes itself (a simulated full-screen ad) come again by themselves in a replay.
    void notifyBackground(bool fromOutside = true);
    void notifyForeground(bool fromOutside = true);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Routine and timed-call scheduling (used through Component).
    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopRoutinesOf(const Component& owner);
    TimedCallHandle invoke(Component& owner, float delay, float interval, bool repeating,
                           std::function<void()> call);
    void cancelInvoke(TimedCallHandle handle);
    void cancelInvokesOf(const Component& owner);
    std::size_t runningRoutineCount() const;
    std::size_t componentCount() const { return liveComponents_; }

    // Every transform change is stamped with this clock, on the changed transform and on all
    // below it (Transform::movedAt). A reader that notes the clock and later finds a transform
    // stamped earlier knows that nothing on its parent chain has changed since; physics
    // advances it once per step to look only at what moved.
    std::uint64_t moveClock() const { return moveClock_; }
    std::uint64_t advanceMoveClock() { return ++moveClock_; }

  private:
    friend class Object;
    friend class Component;
    friend class SceneManager;

    struct RoutineSlot {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::uint64_t id = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct TimedCall {
        std::uint64_t id = 0;
        Component* owner = nullptr;
        double due = 0;
        float interval = 0;
        bool repeating = false;
        bool cancelled = false;
        std::function<void()> call;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double due = 0;
    };

    // The components of one per-frame call: those whose class overrides it, in creation order;
    // null where removed until the next compaction.
    enum PhaseList { kFixedList, kUpdateList, kLateList, kPhaseLists };

    // Calls f on every started, enabled, active component of a list, in creation order.
    // Components made during the pass wait for the next one.
    template <class F>
    void forEachRunning(PhaseList list, F&& f) {
        const std::vector<Component*>& v = phaseLists_[list];
        for (std::size_t i = 0, n = v.size(); i < n; ++i) {
            Component* c = v[i];
            if (c != nullptr && c->started_ && c->enabled_ && !c->destroyRequested_ &&
                c->object_->activeInHierarchy_) {
                f(*c);
            }
        }
    }
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    void componentAttached(Component& c);
    void activate(Component& c);    // awake if needed, onEnable, queue start
    void deactivate(Component& c);  // onDisable
    void objectActivityChanged(Object& o, bool nowActive);
    void processStarts();
    void resumeRoutines(bool endOfFrame);
    void resumeSlot(std::size_t index);
    void runTimedCalls();
    void runDelayedDestroys();
    void flushDestroyed();
    void removeObjectNow(Object& o);
    void removeComponentNow(Component& c);
    void compact();
    std::unique_ptr<Object> detach(Object& o);
    void loadPendingScene();
    void runPosted();

    Time time_;
    double physicsAccumulator_ = 0;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Component*> components_;  // creation order; null where removed
    std::vector<Component*> phaseLists_[kPhaseLists];
    std::size_t liveComponents_ = 0;
    std::uint64_t moveClock_ = 1;
    std::vector<Component*> startQueue_;
    std::vector<Component*> pendingAwake_;
    std::vector<RoutineSlot> routines_;
    std::vector<TimedCall> timedCalls_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    SceneManager scenes_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;   // guarded by postedMutex_
    std::vector<std::function<void()>> running_;  // main thread only; keeps its capacity
    std::uint64_t nextId_ = 1;
    int buildDepth_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool needsCompact_ = false;
};

}  // namespace ew

#pragma once
// Base of every behaviour. See Object.h for the lifecycle contract.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace ew {

class Collider;
struct Collision;
struct Time;

class Component : public Tracked {
  public:
    Component() = default;
    ~Component() override = default;

    Object& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Engine& engine() const { return object_->engine(); }
    const Time& time() const;

    // "component Type of 'object'", for fault messages.
    std::string debugName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    bool started() const { return started_; }

    // Timed routines: run at once up to their first wait; end when the object is deactivated
    // or destroyed, or when stopped through the handle.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Timed calls in game time, owned by this component; dropped with it or when its object
    // is deactivated.
    TimedCallHandle invokeAfter(float delaySeconds, std::function<void()> call);
    TimedCallHandle invokeRepeating(float firstDelaySeconds, float intervalSeconds,
                                    std::function<void()> call);
    void cancelInvoke(TimedCallHandle handle);
    void cancelAllInvokes();

    // Engine calls; all optional.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onAppBackground() {}  // the window was left: focus lost or minimised
    virtual void onAppForeground() {}  // and came back to
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}

    // The per-frame calls a class overrides (bits of Phase); the engine calls only those, so the
    // many components without per-frame work cost nothing per frame.
    enum Phase : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
    template <class T>
    static constexpr std::uint8_t phasesOf();

  private:
    friend class Engine;
    friend class Object;

    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool enabledCallDone_ = false;  // onEnable ran and onDisable has not yet
    std::uint8_t phases_ = kFixedUpdate | kUpdate | kLateUpdate;
    std::size_t registryIndex_ = 0;
    std::size_t phaseIndex_[3] = {0, 0, 0};  // in the engine's fixed, frame and late lists
};

// &T::f has the type of a member of the class that declares the f that lookup finds: Component
// itself when no class on the way down overrides it. A name that does not resolve (overloaded,
// out of reach) counts as overridden.
template <class T>
constexpr std::uint8_t Component::phasesOf() {
    using Empty = void (Component::*)();
    std::uint8_t phases = 0;
    if constexpr (requires { &T::fixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::fixedUpdate), Empty>)
            phases |= kFixedUpdate;
    } else {
        phases |= kFixedUpdate;
    }
    if constexpr (requires { &T::update; }) {
        if (!std::is_same_v<decltype(&T::update), Empty>)
            phases |= kUpdate;
    } else {
        phases |= kUpdate;
    }
    if constexpr (requires { &T::lateUpdate; }) {
        if (!std::is_same_v<decltype(&T::lateUpdate), Empty>)
            phases |= kLateUpdate;
    } else {
        phases |= kLateUpdate;
    }
    return phases;
}

}  // namespace ew

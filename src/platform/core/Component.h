#pragma once
// Base of every behaviour. See Object.h for the lifecycle contract.
#include <functional>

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
    virtual void onAppForeground() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}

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
    std::size_t registryIndex_ = 0;
};

}  // namespace ew

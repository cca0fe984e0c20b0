/*
 * Forwards a component's requests to its engine, passing the component as owner so that the engine
 * can end its routines and timed calls together. The engine is reached through the owning object,
 * so these calls need one to be set; setEnabled alone also works before that.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"

namespace ew {

const Time& Component::time() const {
    return engine().time();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Without an active object only the flag changes; Engine::activate reads it when the object
    // becomes active.
    if (object_ == nullptr || !object_->activeInHierarchy())
        return;
    if (enabled) {
        engine().activate(*this);
    } else {
        engine().deactivate(*this);
    }
}

RoutineHandle Component::startRoutine(Routine routine) {
    return engine().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    engine().stopRoutine(handle);
}
void Component::stopAllRoutines() {
    engine().stopRoutinesOf(*this);
}

TimedCallHandle Component::invokeAfter(float delaySeconds, std::function<void()> call) {
    // The interval of 0 is not used, as the call doesn't repeat.
    return engine().invoke(*this, delaySeconds, 0, false, std::move(call));
}
TimedCallHandle Component::invokeRepeating(float firstDelaySeconds, float intervalSeconds,
                                           std::function<void()> call) {
    return engine().invoke(*this, firstDelaySeconds, intervalSeconds, true, std::move(call));
}
void Component::cancelInvoke(TimedCallHandle handle) {
    engine().cancelInvoke(handle);
}
void Component::cancelAllInvokes() {
    engine().cancelInvokesOf(*this);
}

}  // namespace ew

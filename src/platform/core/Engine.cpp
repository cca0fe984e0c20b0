/*
 * Advances the game frame by frame, owns the tree of objects and runs the lifecycle of their
 * components. frame() takes a time step through posted work, physics steps, starts, updates, timed
 * calls, routines, late work and drawing, and only then removes what was destroyed. Callbacks may
 * add or end things while a list is being walked, so the component, routine and timed call lists
 * only grow or get emptied slots meanwhile, and compact() closes the gaps near the end of the
 * frame. Apart from post(), which takes a lock, the calls here expect to run on the thread that
 * runs frame().
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/services/Log.h"

namespace ew {

namespace {
// The engine made last. Routine waits read their clock from it, because an awaiter is handed only
// the coroutine.
Engine* gCurrent = nullptr;
// Lets a step run when summed frame times fall short of it by rounding alone. The accumulator may
// then dip just below zero, which the next frame's time makes good.
constexpr double kStepEpsilon = 1e-7;
// Longest stretch of game time one frame may catch up with physics steps (a stall, a
// breakpoint); the rest is dropped rather than spiralling.
constexpr double kMaxPhysicsCatchUp = 0.25;
}  // namespace

Engine::Engine() : scenes_(*this) {
    gCurrent = this;
}

// The loop asks for the last root afresh each time, since an onDestroy may still create or remove
// roots. Systems go last because removeObjectNow reports every object to them.
Engine::~Engine() {
    // Objects first (their components may still call into systems), then systems.
    while (!roots_.empty())
        removeObjectNow(*roots_.back());
    for (auto& slot : routines_) {
        if (slot.handle)
            slot.handle.destroy();
    }
    routines_.clear();
    systems_.clear();
    if (gCurrent == this)
        gCurrent = nullptr;
}

Engine* Engine::current() {
    return gCurrent;
}

// ---- the frame ----

void Engine::frame(float deltaSeconds) {
    // Clears the flag on every way out of the frame, an exception included.
    struct InFrame {
        bool& flag;
        explicit InFrame(bool& f) : flag(f) { flag = true; }
        ~InFrame() { flag = false; }
    } inFrame(inFrame_);
    // Written as a negation so that NaN becomes 0 as well as a negative step; a NaN would
    // otherwise stay in the running clocks for good.
    if (!(deltaSeconds >= 0))
        deltaSeconds = 0;
    time_.unscaledDeltaTime = deltaSeconds;
    time_.frameDeltaTime = deltaSeconds * time_.timeScale;
    time_.unscaledTime += deltaSeconds;
    time_.gameTime += time_.frameDeltaTime;
    ++time_.frameCount;

    // 1. Input, then work posted from other threads.
    for (auto& s : systems_)
        s->frameBegin(*this);
    runPosted();

    // 2. Physics steps.
    physicsAccumulator_ = std::min(physicsAccumulator_ + time_.frameDeltaTime, kMaxPhysicsCatchUp);
    // With a step of 0.02 s, for example, a 0.05 s frame runs two steps and carries 0.01 s over; a
    // 1 s stall is cut to 0.25 s and runs twelve.
    const double step = Time::kFixedDeltaTime;
    // Components waiting for start() get it before their first fixedUpdate, but only when a step
    // is due. The later call catches those activated during the steps.
    if (physicsAccumulator_ + kStepEpsilon >= step)
        processStarts();
    while (physicsAccumulator_ + kStepEpsilon >= step) {
        physicsAccumulator_ -= step;
        time_.inPhysicsStep = true;
        forEachRunning(kFixedList, [](Component& c) { c.fixedUpdate(); });
        for (auto& s : systems_)
            s->physicsStep(*this, Time::kFixedDeltaTime);
        time_.fixedTime += step;
        ++time_.physicsStepCount;
        time_.inPhysicsStep = false;
    }

    // 3. Start.
    processStarts();

    // 4. Frame update.
    forEachRunning(kUpdateList, [](Component& c) { c.update(); });

    // 5. Timed calls, delayed destruction, routines.
    runTimedCalls();
    runDelayedDestroys();
    // Resumes waits for time or for the next frame; routines waiting for the end of the frame get
    // their own pass after drawing.
    resumeRoutines(false);

    // 6. Late work.
    forEachRunning(kLateList, [](Component& c) { c.lateUpdate(); });
    for (auto& s : systems_)
        s->lateFrame(*this);

    // 7. Draw.
    for (auto& s : systems_)
        s->draw(*this);

    // 8. End of frame.
    resumeRoutines(true);
    // Removal waits until here so that objects destroyed during the frame stay valid for the code
    // that still holds them. A pending scene load comes after it, and compact() then clears the
    // slots both have emptied.
    flushDestroyed();
    if (scenes_.loadPending())
        scenes_.performPendingLoad();
    compact();
    for (auto& s : systems_)
        s->endOfFrame(*this);
}

void Engine::post(std::function<void()> fn) {
    if (!fn)
        return;
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

void Engine::runPosted() {
    {
        std::lock_guard lock(postedMutex_);
        if (posted_.empty())
            return;
        // Swapping keeps the lock short and hands the emptied vector's storage back to posted_ for
        // reuse.
        running_.clear();
        running_.swap(posted_);
    }
    // Outside the lock: a call may post again, and that waits for the next frame.
    for (auto& fn : running_)
        fn();
    running_.clear();
}

// ---- objects ----

Object& Engine::createObject(std::string name, Object* parent) {
    // The reference returned stays good when ownership moves into the parent's or the root list,
    // as only the pointer moves and not the object.
    auto owned = std::make_unique<Object>(*this, std::move(name));
    Object& o = *owned;
    if (parent != nullptr) {
        o.linkParent(parent);
        o.transform_.markMoved();  // as stamped as its new parent, or newer
        o.persistent_ = parent->persistent_;
        o.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        roots_.push_back(std::move(owned));
    }
    return o;
}

Object& Engine::instantiate(const Prefab& prefab, Object* parent) {
    return instantiate(prefab, parent != nullptr ? parent->transform().position() : Vec3{},
                       parent != nullptr ? parent->transform().rotation() : Quat{}, parent);
}

// The build bracket holds back awake and onEnable until prefab.build has finished, so components
// wake to a complete tree. In nested instantiates only the outermost endBuild wakes them.
Object& Engine::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                            Object* parent) {
    beginBuild();
    Object& root = createObject(prefab.name, parent);
    root.transform().setPositionAndRotation(position, rotation);
    if (prefab.build)
        prefab.build(root);
    endBuild();
    return root;
}

void Engine::endBuild() {
    if (buildDepth_ <= 0)
        return;
    if (--buildDepth_ > 0)
        return;
    // Index loop: an awake may build more objects outside any build.
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        // Something woken earlier in this loop may have destroyed this component or switched its
        // object off. An inactive one is dropped here and activated when its object becomes
        // active.
        if (c->destroyRequested_ || !c->object_->activeInHierarchy_)
            continue;
        activate(*c);
    }
    pendingAwake_.clear();
}

void Engine::destroy(Object& object, float delaySeconds) {
    if (delaySeconds > 0) {
        // The delay runs in game time, so a time scale of 0 holds it. The Ref lets the object go
        // earlier by another route without leaving a dangling entry.
        delayedDestroys_.push_back({Ref<Object>(object), time_.gameTime + delaySeconds});
        return;
    }
    if (object.destroyRequested_)
        return;
    // The whole subtree is marked at once, so starts, new routines and new timed calls are refused
    // from now on. Only the top object is queued, since removing it takes its descendants along.
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->destroyRequested_ = true;
        for (auto& c : o->components_)
            c->destroyRequested_ = true;
        for (auto& ch : o->children_)
            stack.push_back(ch.get());
    }
    destroyQueue_.push_back(Ref<Object>(object));
}

void Engine::destroy(Component& component) {
    if (component.destroyRequested_)
        return;
    component.destroyRequested_ = true;
    componentDestroyQueue_.push_back(&component);
}

// The object is made a root first, so that it doesn't hang below a parent that a scene load may
// remove. Children created later take the flag from their parent in createObject.
void Engine::dontDestroyOnLoad(Object& object) {
    if (object.parent_ != nullptr)
        object.setParent(nullptr);
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->persistent_ = true;
        for (auto& ch : o->children_)
            stack.push_back(ch.get());
    }
}

Object* Engine::findObject(std::string_view name) const {
    for (const auto& r : roots_) {
        if (!r->activeInHierarchy_)
            continue;
        if (r->name_ == name)
            return r.get();
        // Each root offers only the one match that findDescendant returns; if that is inactive,
        // the search moves on to the next root.
        if (Object* d = r->findDescendant(name); d != nullptr && d->activeInHierarchy_)
            return d;
    }
    return nullptr;
}

// Hands ownership to the caller, so dropping the result deletes the object and its subtree. Null
// when the object is in neither list.
std::unique_ptr<Object> Engine::detach(Object& o) {
    auto& list = o.parent_ != nullptr ? o.parent_->children_ : roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &o) {
            std::unique_ptr<Object> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    }
    return nullptr;
}

// ---- component lifecycle ----

namespace {
// Indexed by list number, so the order must match the engine's phase lists and
// Component::phaseIndex_.
constexpr std::uint8_t kListPhase[] = {Component::kFixedUpdate, Component::kUpdate,
                                       Component::kLateUpdate};
}  // namespace

// Each component remembers its place in every list it joins, so that unregistering needs no
// search. phases_ must not change in between, or the wrong slots would be emptied.
void Engine::registerComponent(Component& c) {
    c.registryIndex_ = components_.size();
    components_.push_back(&c);
    for (int l = 0; l < kPhaseLists; ++l) {
        if ((c.phases_ & kListPhase[l]) != 0) {
            c.phaseIndex_[l] = phaseLists_[l].size();
            phaseLists_[l].push_back(&c);
        }
    }
    ++liveComponents_;
}

void Engine::unregisterComponent(Component& c) {
    // Emptied, not erased: a loop may be walking the list, and the indices of the other components
    // must hold until compact() renumbers them.
    components_[c.registryIndex_] = nullptr;
    for (int l = 0; l < kPhaseLists; ++l) {
        if ((c.phases_ & kListPhase[l]) != 0)
            phaseLists_[l][c.phaseIndex_[l]] = nullptr;
    }
    --liveComponents_;
}

// Brings a component as far along its lifecycle as its state allows, and may be called again at
// any time, since the flags skip what has been done. awake comes before the enabled check, so a
// disabled component on an active object still gets it, once in its life.
void Engine::activate(Component& c) {
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(&c);
        return;
    }
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Checked after awake, which may itself disable the component, destroy it or deactivate its
    // object.
    if (!c.enabled_ || c.destroyRequested_ || !c.object_->activeInHierarchy_)
        return;
    if (!c.enabledCallDone_) {
        c.enabledCallDone_ = true;
        c.onEnable();
    }
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void Engine::deactivate(Component& c) {
    if (!c.enabledCallDone_)
        return;
    // Cleared before the call, so that an onDisable that leads back here doesn't run twice. The
    // flag also pairs each onDisable with an onEnable that ran.
    c.enabledCallDone_ = false;
    c.onDisable();
}

void Engine::objectActivityChanged(Object& o, bool nowActive) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (nowActive) {
            activate(c);
        } else {
            if (buildDepth_ > 0)
                std::erase(pendingAwake_, &c);
            deactivate(c);
            stopRoutinesOf(c);
            cancelInvokesOf(c);
        }
    }
}

void Engine::processStarts() {
    // An index loop, because a start() may activate further components; those join the end of the
    // queue and start in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared even when the component is skipped below, so that one disabled before its start
        // can be queued again by a later activate().
        c->startQueued_ = false;
        if (c->started_ || c->destroyRequested_ || !c->isActiveAndEnabled())
            continue;
        c->started_ = true;
        c->start();
    }
    startQueue_.clear();
}

void Engine::notifyBackground(bool fromOutside) {
    for (const auto& s : systems_) {
        if (fromOutside)
            s->appNotice(*this, true);
    }
    // The count is taken first, so components registered by these calls are not told. Emptied
    // slots are null until compact().
    for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->awoken_ && c->isActiveAndEnabled())
            c->onAppBackground();
    }
}

void Engine::notifyForeground(bool fromOutside) {
    for (const auto& s : systems_) {
        if (fromOutside)
            s->appNotice(*this, false);
    }
    for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->awoken_ && c->isActiveAndEnabled())
            c->onAppForeground();
    }
}

// ---- destruction ----

void Engine::flushDestroyed() {
    // Index loops: onDestroy may ask for more destruction, which goes in this same pass.
    for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        removeComponentNow(*componentDestroyQueue_[i]);
    }
    componentDestroyQueue_.clear();
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Empty when the object already went with a queued ancestor.
        if (Object* o = destroyQueue_[i].get())
            removeObjectNow(*o);
    }
    destroyQueue_.clear();
}

// Works in three passes over the subtree: every onDisable, then every onDestroy, then
// unregistering. A component's onDestroy can therefore still reach any other object of the
// subtree.
void Engine::removeObjectNow(Object& o) {
    std::vector<Object*> subtree{&o};
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        for (auto& ch : subtree[i]->children_)
            subtree.push_back(ch.get());
    }
    for (Object* s : subtree) {
        s->destroyRequested_ = true;
        for (auto& c : s->components_) {
            c->destroyRequested_ = true;
            deactivate(*c);
        }
    }
    for (Object* s : subtree) {
        for (std::size_t i = 0; i < s->components_.size(); ++i) {
            Component& c = *s->components_[i];
            stopRoutinesOf(c);
            cancelInvokesOf(c);
            if (c.awoken_)
                c.onDestroy();
        }
    }
    for (Object* s : subtree) {
        for (auto& sys : systems_)
            sys->objectRemoved(*s);
        for (auto& c : s->components_) {
            unregisterComponent(*c);
            // These queues hold plain pointers, so each must forget the component before it is
            // freed.
            std::erase(startQueue_, c.get());
            std::erase(pendingAwake_, c.get());
        }
        // Components of a removed object may still sit in the component queue.
        std::erase_if(componentDestroyQueue_, [s](Component* q) { return q->object_ == s; });
    }
    needsCompact_ = true;
    std::unique_ptr<Object> owned = detach(o);
    owned.reset();
}

// Follows the same order as removeObjectNow for one component, whose object lives on. Erasing it
// from components_ frees it, so nothing may touch c after that.
void Engine::removeComponentNow(Component& c) {
    Object& o = *c.object_;
    deactivate(c);
    stopRoutinesOf(c);
    cancelInvokesOf(c);
    if (c.awoken_)
        c.onDestroy();
    unregisterComponent(c);
    std::erase(startQueue_, &c);
    std::erase(pendingAwake_, &c);
    needsCompact_ = true;
#ifndef NDEBUG
    c.lifeToken()->what = c.debugName();
#endif
    for (auto it = o.components_.begin(); it != o.components_.end(); ++it) {
        if (it->get() == &c) {
            o.components_.erase(it);
            break;
        }
    }
}

// Must not run inside a loop over these lists, because it moves entries that the loops address by
// index. For example, A, null, C becomes A, C, and C's stored index goes from 2 to 1.
void Engine::compact() {
    if (needsCompact_) {
        std::erase(components_, nullptr);
        for (std::size_t i = 0; i < components_.size(); ++i)
            components_[i]->registryIndex_ = i;
        for (int l = 0; l < kPhaseLists; ++l) {
            std::vector<Component*>& v = phaseLists_[l];
            std::erase(v, nullptr);
            for (std::size_t i = 0; i < v.size(); ++i)
                v[i]->phaseIndex_[l] = i;
        }
        needsCompact_ = false;
    }
    std::erase_if(routines_, [](const RoutineSlot& s) { return !s.handle; });
    std::erase_if(timedCalls_, [](const TimedCall& t) { return t.cancelled; });
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
}

// ---- routines and timed calls ----

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    Engine* engine = Engine::current();
    WaitState& w = h.promise().wait;
    w.kind = kind;
    // The frame stamp keeps a wait from ending in the frame it began, so even a wait of 0 seconds
    // lasts until the next one.
    w.frame = engine != nullptr ? engine->time().frameCount : 0;
    if (engine == nullptr)
        return;
    if (kind == WaitKind::GameSeconds)
        w.until = engine->time().gameTime + seconds;
    if (kind == WaitKind::RealSeconds)
        w.until = engine->time().unscaledTime + seconds;
}

RoutineHandle Engine::startRoutine(Component& owner, Routine routine) {
    // From here the engine owns the coroutine and must destroy it on every path, the refusal below
    // included.
    Routine::Handle h = routine.release();
    if (!h)
        return {};
    if (owner.destroyRequested_ || !owner.object_->activeInHierarchy_) {
        Log::warning("A routine was not started: '" + owner.object_->name_ + "' is inactive");
        h.destroy();
        return {};
    }
    const std::uint64_t id = nextId_++;
    routines_.push_back({h, &owner, id, false, false});
    // Runs the routine up to its first wait before returning. The slot is already in the list, so
    // the routine can be stopped by its owner's deactivation even during this run.
    resumeSlot(routines_.size() - 1);
    return {id};
}

void Engine::resumeSlot(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    h.resume();
    // The vector may have grown during the resume; the index still names this slot.
    RoutineSlot& slot = routines_[index];
    slot.running = false;
    // A coroutine can't be destroyed while it runs, so a stop asked for from inside only sets
    // cancelled, and the frame is freed here once control is back.
    if (h.done() || slot.cancelled) {
        h.destroy();
        slot.handle = {};
    }
}

void Engine::resumeRoutines(bool endOfFramePass) {
    // The count is fixed first: routines started during the pass have already run to their first
    // wait.
    for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineSlot& slot = routines_[i];
        if (!slot.handle || slot.running || slot.cancelled)
            continue;
        const WaitState& w = slot.handle.promise().wait;
        bool due = false;
        if (endOfFramePass) {
            // No frame check here, so a routine that began this wait during the frame resumes at
            // that frame's end. One that waits for it again goes on next frame, as a pass visits
            // each slot once.
            due = w.kind == WaitKind::EndOfFrame;
        } else if (w.frame < time_.frameCount) {
            switch (w.kind) {
                case WaitKind::GameSeconds:
                    due = time_.gameTime >= w.until;
                    break;
                case WaitKind::RealSeconds:
                    due = time_.unscaledTime >= w.until;
                    break;
                case WaitKind::NextFrame:
                    due = true;
                    break;
                default:
                    break;
            }
        }
        if (due)
            resumeSlot(i);
    }
}

void Engine::stopRoutine(RoutineHandle handle) {
    if (!handle)
        return;
    for (auto& slot : routines_) {
        if (slot.id != handle.id || !slot.handle)
            continue;
        if (slot.running) {
            slot.cancelled = true;
        } else {
            // The slot stays, emptied, since resumeRoutines may be walking the list.
            slot.handle.destroy();
            slot.handle = {};
        }
        return;
    }
}

void Engine::stopRoutinesOf(const Component& owner) {
    for (auto& slot : routines_) {
        if (slot.owner != &owner || !slot.handle)
            continue;
        if (slot.running) {
            slot.cancelled = true;
        } else {
            slot.handle.destroy();
            slot.handle = {};
        }
    }
}

std::size_t Engine::runningRoutineCount() const {
    std::size_t n = 0;
    for (const auto& slot : routines_)
        n += (slot.handle && !slot.cancelled) ? 1 : 0;
    return n;
}

TimedCallHandle Engine::invoke(Component& owner, float delay, float interval, bool repeating,
                               std::function<void()> call) {
    if (owner.destroyRequested_ || !owner.object_->activeInHierarchy_)
        return {};
    // The negation catches NaN too. An interval of 0 would never move the due time on.
    if (repeating && !(interval > 0)) {
        Log::error("A repeating timed call on '" + owner.object_->name_ +
                   "' needs an interval above 0; it runs once");
        repeating = false;
    }
    const std::uint64_t id = nextId_++;
    // A negative delay counts as 0, which makes the call due at the next runTimedCalls.
    timedCalls_.push_back({id, &owner, time_.gameTime + std::max(0.0f, delay), interval, repeating,
                           false, std::move(call)});
    return {id};
}

void Engine::runTimedCalls() {
    // Limits how often one repeating call runs in a frame. With an interval of 0.01 s and a frame
    // of 0.25 s about 25 calls are due: 16 run now and the rest stay due for the next frame, as
    // due moves by one interval per call.
    constexpr int kMaxCatchUpCalls = 16;
    for (std::size_t i = 0, n = timedCalls_.size(); i < n; ++i) {
        for (int k = 0; k < kMaxCatchUpCalls; ++k) {
            TimedCall& t = timedCalls_[i];
            if (t.cancelled || time_.gameTime + 1e-9 < t.due)
                break;
            if (t.repeating) {
                t.due += t.interval;
            } else {
                // Marked before the call runs, so a one-time call is finished even if it throws,
                // and compact() drops it.
                t.cancelled = true;
            }
            // Moved out: the call may add timed calls and grow the vector.
            std::function<void()> fn = std::move(t.call);
            fn();
            // Looked up again, because the call may have moved the vector. The function goes back
            // only if the call didn't cancel itself or deactivate its owner.
            TimedCall& after = timedCalls_[i];
            if (after.cancelled)
                break;
            after.call = std::move(fn);
        }
    }
}

void Engine::cancelInvoke(TimedCallHandle handle) {
    for (auto& t : timedCalls_) {
        // Only marked, so a timed call may cancel itself or others while runTimedCalls is walking
        // the list.
        if (t.id == handle.id)
            t.cancelled = true;
    }
}

void Engine::cancelInvokesOf(const Component& owner) {
    for (auto& t : timedCalls_) {
        if (t.owner == &owner)
            t.cancelled = true;
    }
}

void Engine::runDelayedDestroys() {
    for (std::size_t i = 0; i < delayedDestroys_.size(); ++i) {
        DelayedDestroy& d = delayedDestroys_[i];
        Object* target = d.target.get();
        if (target == nullptr || time_.gameTime + 1e-9 < d.due)
            continue;
        // Emptying the reference retires the entry, which compact() then drops. destroy() only
        // marks and queues the object, so it lives until flushDestroyed() at the end of this
        // frame.
        d.target.reset();
        destroy(*target);
    }
}

}  // namespace ew

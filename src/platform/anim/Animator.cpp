/*
 * Runs a state machine over a shared, read-only controller that compile() flattens into
 * index-based tables of parameter slots, conditions, transitions and states. Each tick() moves the
 * playing state and any state being faded into, fires events, blends their motion and then looks
 * for a transition, which take() turns into a switch or a cross-fade. User callbacks run in the
 * middle of these steps and may switch state themselves. State switches therefore bump
 * generation_, and code that has just run a callback compares it with a saved value and stops if
 * it moved. Slots and state indices stay valid only until the next compile().
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/services/Log.h"

namespace ew {

namespace {

const char* kindName(ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

// Which parameter kinds a condition mode can test.
bool modeFits(ConditionMode mode, ParameterType type) {
    // Triggers share the on/off tests with bools. Equality is for ints only, while the ordering
    // tests take ints as well as floats, so a float parameter can be compared only with Greater or
    // Less.
    switch (mode) {
        case ConditionMode::If:
        case ConditionMode::IfNot:
            return type == ParameterType::Bool || type == ParameterType::Trigger;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual:
            return type == ParameterType::Int;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            return type == ParameterType::Float || type == ParameterType::Int;
    }
    return false;
}

// A long stall must not fire a looping state's events hundreds of times.
constexpr int kMaxLoopsPerTick = 8;

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    setController(std::move(controller));
}

Animator::~Animator() = default;

// ---- binding ----

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    // The exits come before the swap because exit() reads both controller_ and the tables built
    // from it. A pending default state never got its onStateEnter, so it is owed no onStateExit.
    if (controller_ && !enterPending_) {
        exit(current_);
        if (next_.index >= 0)
            exit(next_);
    }
    controller_ = std::move(controller);
    ++generation_;
    compile();
    next_ = {};
    fadeDuration_ = fadeElapsed_ = 0;
    velocity_ = {};
    if (controller_ && controller_->stateCount() > 0) {
        // A default index outside the state list falls back to state 0. The state is only marked
        // pending here; tick() enters it.
        const int def = controller_->defaultState();
        current_ = {def >= 0 && def < static_cast<int>(controller_->stateCount()) ? def : 0};
        enterPending_ = true;
    } else {
        current_ = {};
        enterPending_ = false;
    }
}

// Rebuilds every table from controller_, leaving them empty when it is null. Event handlers are
// not touched, so registrations made with onEvent() outlive a change of controller. Clearing
// warned_ lets each bad parameter id be reported once more against the new controller.
void Animator::compile() {
    slots_.clear();
    conditions_.clear();
    anyTransitions_.clear();
    stateTransitions_.clear();
    states_.clear();
    behaviours_.clear();
    warned_.clear();
    if (!controller_)
        return;
    const AnimatorController& c = *controller_;
    const std::string& cname = c.name();

    slots_.reserve(c.parameterCount());
    for (std::size_t i = 0; i < c.parameterCount(); ++i) {
        const AnimatorParameter& p = c.parameter(i);
        // Slots are looked up by id alone, so a second parameter with the same id could never be
        // told from the first; it gets no slot of its own.
        if (findSlot(p.id) >= 0) {
            Log::error("Animator controller '" + cname + "': parameter '" + p.name +
                       "' has the id of another parameter; rename one of them");
            continue;
        }
        slots_.push_back({p.id, p.type});
    }
    resetParameters();

    // Appends the transition's conditions to the shared conditions_ array and records where they
    // start and how many there are. With 5 conditions already stored, a transition with 2 gets
    // firstCondition 5 and conditionCount 2 and owns entries 5 and 6. Untestable conditions are
    // still stored, with slot -1, which keeps the count right and makes conditionsHold() fail.
    auto compileTransition = [&](const AnimatorTransition& t) {
        CompiledTransition ct;
        ct.to = t.to;
        ct.firstCondition = static_cast<int>(conditions_.size());
        ct.conditionCount = static_cast<int>(t.conditions.size());
        ct.hasExitTime = t.hasExitTime;
        ct.exitTime = t.exitTime;
        ct.duration = t.duration;
        ct.canTransitionToSelf = t.canTransitionToSelf;
        for (const Condition& cond : t.conditions) {
            CompiledCondition cc{findSlot(hashName(cond.parameter)), cond.mode, cond.threshold,
                                 cond.value};
            if (cc.slot < 0) {
                Log::warning("Animator controller '" + cname + "': a transition tests '" +
                             cond.parameter + "', which is no parameter; it never fires");
            } else if (!modeFits(cond.mode, slots_[cc.slot].type)) {
                Log::warning("Animator controller '" + cname + "': a transition tests the " +
                             kindName(slots_[cc.slot].type) + " '" + cond.parameter +
                             "' in a way that kind cannot hold; it never fires");
                cc.slot = -1;
            }
            conditions_.push_back(cc);
        }
        return ct;
    };

    const int stateCount = static_cast<int>(c.stateCount());
    states_.resize(c.stateCount());
    for (std::size_t i = 0; i < c.transitionCount(); ++i) {
        const AnimatorTransition& t = c.transition(i);
        // Transitions to a state that does not exist are dropped before they are compiled, so they
        // leave no stray conditions behind.
        if (t.to < 0 || t.to >= stateCount)
            continue;
        if (t.from == AnimatorController::kAnyState)
            anyTransitions_.push_back(compileTransition(t));
    }
    for (int s = 0; s < stateCount; ++s) {
        CompiledState& cs = states_[s];
        cs.firstTransition = static_cast<int>(stateTransitions_.size());
        // Scanning the whole list once per state puts each state's transitions side by side in
        // stateTransitions_, in the controller's order, which tryTransitions() uses as priority.
        // If state 0 has 2 and state 1 has 3, their ranges start at 0 and 2.
        for (std::size_t i = 0; i < c.transitionCount(); ++i) {
            const AnimatorTransition& t = c.transition(i);
            if (t.from != s || t.to < 0 || t.to >= stateCount)
                continue;
            stateTransitions_.push_back(compileTransition(t));
        }
        cs.transitionCount = static_cast<int>(stateTransitions_.size()) - cs.firstTransition;

        const AnimatorState& st = c.state(s);
        cs.firstBehaviour = static_cast<int>(behaviours_.size());
        for (const auto& make : st.behaviours) {
            // Empty factories and factories that return null add nothing. The count below comes
            // from the vector's growth, not from the number of factories, so the state's range
            // stays exact.
            if (auto b = make ? make() : nullptr)
                behaviours_.push_back(std::move(b));
        }
        cs.behaviourCount = static_cast<int>(behaviours_.size()) - cs.firstBehaviour;

        // Returns -1 for an axis with no usable float parameter, and motionOf() then reads that
        // axis as 0. An unnamed axis is normal and gives no warning.
        auto blendSlot = [&](const std::string& name) {
            if (name.empty())
                return -1;
            const int slot = findSlot(hashName(name));
            if (slot < 0 || slots_[slot].type != ParameterType::Float) {
                Log::warning("Animator controller '" + cname + "': state '" + st.name +
                             "' blends on '" + name + "', which is no float parameter");
                return -1;
            }
            return slot;
        };
        if (!st.motions.empty()) {
            cs.blendX = blendSlot(st.blendX);
            cs.blendY = blendSlot(st.blendY);
        }
    }
}

void Animator::resetParameters() {
    if (!controller_)
        return;
    const AnimatorController& c = *controller_;
    for (std::size_t i = 0; i < c.parameterCount(); ++i) {
        const AnimatorParameter& p = c.parameter(i);
        const int slot = findSlot(p.id);
        if (slot < 0)
            continue;
        Slot& s = slots_[slot];
        s.f = p.defaultFloat;
        s.i = p.defaultInt;
        // Triggers start unset whatever the controller gives as their default; only bools take
        // defaultBool.
        s.b = p.type == ParameterType::Bool && p.defaultBool;
    }
}

void Animator::rebind() {
    if (!controller_ || controller_->stateCount() == 0)
        return;
    if (!enterPending_) {
        // Copies, because exit callbacks may change current_ and next_ while the states being left
        // are still needed.
        const Playing leaving = current_;
        const Playing fading = next_;
        exit(leaving);
        if (fading.index >= 0)
            exit(fading);
    }
    // After the exits, so whatever they set is reset too.
    ++generation_;
    resetParameters();
    next_ = {};
    fadeDuration_ = fadeElapsed_ = 0;
    current_ = {controller_->defaultState()};
    enterPending_ = true;
}

bool Animator::play(std::string_view stateName) {
    if (!controller_)
        return false;
    const int index = controller_->stateIndex(stateName);
    if (index < 0)
        return false;
    // Without a completed enter there is nothing to exit, so a play() before the first tick
    // replaces the default state without either of its callbacks running.
    const bool wasEntered = !enterPending_;
    const Playing leaving = current_;
    const Playing fading = next_;
    // The switch is counted and the fade and pending flag are cleared before any callback runs, so
    // a callback sees no fade in progress and a later change of generation_ can only come from a
    // callback.
    ++generation_;
    const unsigned g = generation_;
    next_ = {};
    fadeDuration_ = fadeElapsed_ = 0;
    enterPending_ = false;
    if (wasEntered) {
        exit(leaving);
        if (fading.index >= 0 && generation_ == g)
            exit(fading);
        if (generation_ != g)
            return true;  // an exit callback switched again
    }
    enter(index, current_);
    return true;
}

// ---- parameters ----

int Animator::findSlot(int id) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// The kind must match exactly: setBool() on a trigger is refused even though getBool() can read
// one. The pointer goes into slots_, so use it at once and do not keep it past a compile().
Animator::Slot* Animator::resolve(int id, ParameterType type, std::string_view name) {
    if (!controller_)
        return nullptr;
    const int slot = findSlot(id);
    if (slot >= 0 && slots_[slot].type == type)
        return &slots_[slot];
    // Setters tend to run every frame, so an id is reported only the first time it fails.
    if (std::find(warned_.begin(), warned_.end(), id) == warned_.end()) {
        warned_.push_back(id);
        const std::string what =
            name.empty() ? "id " + std::to_string(id) : "'" + std::string(name) + "'";
        const std::string who = "Animator on '" + object().name() + "': ";
        if (slot >= 0) {
            Log::warning(who + "parameter " + what + " is a " + kindName(slots_[slot].type) +
                         ", not a " + kindName(type));
        } else {
            Log::warning(who + "no " + kindName(type) + " parameter " + what);
        }
    }
    return nullptr;
}

void Animator::setTrigger(std::string_view name) {
    if (Slot* s = resolve(parameterId(name), ParameterType::Trigger, name))
        s->b = true;
}
void Animator::setTrigger(int id) {
    if (Slot* s = resolve(id, ParameterType::Trigger, {}))
        s->b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (Slot* s = resolve(parameterId(name), ParameterType::Trigger, name))
        s->b = false;
}
void Animator::resetTrigger(int id) {
    if (Slot* s = resolve(id, ParameterType::Trigger, {}))
        s->b = false;
}
void Animator::setInteger(std::string_view name, int value) {
    if (Slot* s = resolve(parameterId(name), ParameterType::Int, name))
        s->i = value;
}
void Animator::setInteger(int id, int value) {
    if (Slot* s = resolve(id, ParameterType::Int, {}))
        s->i = value;
}
void Animator::setFloat(std::string_view name, float value) {
    if (Slot* s = resolve(parameterId(name), ParameterType::Float, name))
        s->f = value;
}
void Animator::setFloat(int id, float value) {
    if (Slot* s = resolve(id, ParameterType::Float, {}))
        s->f = value;
}
void Animator::setBool(std::string_view name, bool value) {
    if (Slot* s = resolve(parameterId(name), ParameterType::Bool, name))
        s->b = value;
}
void Animator::setBool(int id, bool value) {
    if (Slot* s = resolve(id, ParameterType::Bool, {}))
        s->b = value;
}

int Animator::getInteger(int id) const {
    const int slot = findSlot(id);
    return slot >= 0 && slots_[slot].type == ParameterType::Int ? slots_[slot].i : 0;
}

float Animator::getFloat(int id) const {
    const int slot = findSlot(id);
    return slot >= 0 && slots_[slot].type == ParameterType::Float ? slots_[slot].f : 0.0f;
}

bool Animator::getBool(int id) const {
    const int slot = findSlot(id);
    if (slot < 0)
        return false;
    const Slot& s = slots_[slot];
    return (s.type == ParameterType::Bool || s.type == ParameterType::Trigger) && s.b;
}

// Handlers are stored by hashed name, in order of registration, and an empty one is ignored.
// Registering the same handler twice makes it run twice per event.
void Animator::onEvent(std::string_view eventName, std::function<void()> handler) {
    if (handler)
        eventHandlers_.emplace_back(hashName(eventName), std::move(handler));
}

// ---- states ----

StateInfo Animator::info(const Playing& p) const {
    if (!controller_ || p.index < 0)
        return {};
    const AnimatorState& st = controller_->state(static_cast<std::size_t>(p.index));
    return {p.index, st.id, st.name, p.normalizedTime, st.length, st.loop};
}

float Animator::transitionProgress() const {
    if (next_.index < 0 || fadeDuration_ <= 0)
        return 0;
    // The tick that finishes a fade usually overshoots it, and motion is blended before the fade
    // is closed. With 0.3 s elapsed of a 0.25 s fade the ratio is 1.2, which must be held at 1.
    return std::min(fadeElapsed_ / fadeDuration_, 1.0f);
}

// Restarts the state's clock in the given Playing and bumps generation_ exactly once, which tick()
// relies on. If a behaviour switches state, the rest are skipped, since their state is no longer
// the one being entered and the tables may have been rebuilt.
void Animator::enter(int stateIndex, Playing& into) {
    into = {stateIndex};
    const unsigned g = ++generation_;
    const CompiledState& cs = states_[static_cast<std::size_t>(stateIndex)];
    const StateInfo si = info(into);
    for (int i = 0; i < cs.behaviourCount; ++i) {
        behaviours_[static_cast<std::size_t>(cs.firstBehaviour + i)]->onStateEnter(*this, si);
        if (generation_ != g)
            return;
    }
}

// Unlike enter(), this does not bump generation_; callers that switch state count the switch
// themselves. The info is taken before the first callback, so every behaviour of the state is told
// the same values.
void Animator::exit(const Playing& p) {
    if (p.index < 0 || p.index >= static_cast<int>(states_.size()))
        return;
    const CompiledState& cs = states_[static_cast<std::size_t>(p.index)];
    const StateInfo si = info(p);
    const unsigned g = generation_;
    for (int i = 0; i < cs.behaviourCount; ++i) {
        behaviours_[static_cast<std::size_t>(cs.firstBehaviour + i)]->onStateExit(*this, si);
        if (generation_ != g)
            return;
    }
}

void Animator::advance(Playing& p, float dt) {
    const AnimatorState& st = controller_->state(static_cast<std::size_t>(p.index));
    const float prev = p.normalizedTime;
    const float cur = prev + dt * st.speed / st.length;
    const bool fresh = p.fresh;
    p.previousTime = prev;
    p.normalizedTime = cur;
    p.fresh = false;
    if (st.events.empty())
        return;

    const unsigned g = generation_;
    // The window is open at prev and closed at cur, so an event exactly on a tick boundary fires
    // once, not in both ticks. A freshly entered state also includes prev, otherwise an event at 0
    // would be missed on its first pass.
    auto due = [&](float t) { return (t > prev || (fresh && t >= prev)) && t <= cur; };
    auto fire = [&](const AnimationEvent& e) {
        if (e.call) {
            e.call(*this);
            if (generation_ != g)
                return false;
        }
        for (std::size_t i = 0; i < eventHandlers_.size(); ++i) {
            if (eventHandlers_[i].first != e.id)
                continue;
            eventHandlers_[i].second();
            if (generation_ != g)
                return false;
        }
        return true;
    };
    if (!st.loop) {
        for (const AnimationEvent& e : st.events) {
            if (due(e.normalizedTime) && !fire(e))
                return;
        }
        return;
    }
    // Each event is tried once per loop touched. Going from 0.9 to 1.2, an event at 0.1 is tested
    // at 0.1, which is too early, and at 1.1, which fires. The cap limits only the events: the
    // clock has already moved the full distance.
    const int firstCycle = static_cast<int>(std::floor(prev));
    const int lastCycle =
        std::min(static_cast<int>(std::floor(cur)), firstCycle + kMaxLoopsPerTick);
    for (int k = firstCycle; k <= lastCycle; ++k) {
        for (const AnimationEvent& e : st.events) {
            if (due(static_cast<float>(k) + e.normalizedTime) && !fire(e))
                return;
        }
    }
}

// Velocity of a state in local units per second. Without motions it is the state's own velocity;
// otherwise the motions are blended at the point given by the blend parameters.
Vec3 Animator::motionOf(int stateIndex) const {
    const AnimatorState& st = controller_->state(static_cast<std::size_t>(stateIndex));
    if (st.motions.empty())
        return st.velocity * st.speed;
    const CompiledState& cs = states_[static_cast<std::size_t>(stateIndex)];
    const Vec2 p{cs.blendX >= 0 ? slots_[static_cast<std::size_t>(cs.blendX)].f : 0.0f,
                 cs.blendY >= 0 ? slots_[static_cast<std::size_t>(cs.blendY)].f : 0.0f};
    // Gradient bands: each motion's weight falls from 1 at its own point to 0 at each other
    // point, taking the smallest over all others; the weights are then normalised.
    const std::size_t n = st.motions.size();
    float total = 0;
    Vec3 sum{};
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 pi = st.motions[i].position;
        float w = 1.0f;
        for (std::size_t j = 0; j < n && w > 0; ++j) {
            if (j == i)
                continue;
            const Vec2 pij = st.motions[j].position - pi;
            const float len2 = dot(pij, pij);
            // Motions on the same point would divide by zero, so they do not limit each other and
            // share the weight equally.
            if (len2 < 1e-12f)
                continue;
            // With motions at (0,0) and (1,0) and the parameters at (0.25,0), the first gets 1 -
            // 0.25 = 0.75 and the second 1 - 0.75 = 0.25.
            w = std::min(w, mathf::clamp01(1.0f - dot(p - pi, pij) / len2));
        }
        total += w;
        sum += st.motions[i].velocity * w;
    }
    return total > 0 ? sum * (st.speed / total) : Vec3{};
}

// ---- transitions ----

bool Animator::conditionsHold(const CompiledTransition& t) const {
    for (int k = 0; k < t.conditionCount; ++k) {
        const CompiledCondition& c = conditions_[static_cast<std::size_t>(t.firstCondition + k)];
        if (c.slot < 0)
            return false;
        const Slot& s = slots_[static_cast<std::size_t>(c.slot)];
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = s.b;
                break;
            case ConditionMode::IfNot:
                holds = !s.b;
                break;
            case ConditionMode::Equals:
                holds = s.i == c.value;
                break;
            case ConditionMode::NotEqual:
                holds = s.i != c.value;
                break;
            case ConditionMode::Greater:
                holds = s.type == ParameterType::Int ? static_cast<float>(s.i) > c.threshold
                                                     : s.f > c.threshold;
                break;
            case ConditionMode::Less:
                holds = s.type == ParameterType::Int ? static_cast<float>(s.i) < c.threshold
                                                     : s.f < c.threshold;
                break;
        }
        if (!holds)
            return false;
    }
    return true;
}

bool Animator::exitTimeReached(const CompiledTransition& t) const {
    const AnimatorState& st = controller_->state(static_cast<std::size_t>(current_.index));
    const float cur = current_.normalizedTime;
    // Past 1, the exit time counts loops from entry: 2.5 means two and a half playthroughs, and it
    // stays reached from then on.
    if (!st.loop || t.exitTime > 1.0f)
        return cur >= t.exitTime;
    // Looping: the exit point comes round once per loop; a tick that wrapped passed it.
    const float cycle = std::floor(cur);
    // With exit time 0.75, a tick from 0.6 to 1.1 jumps over the point and leaves the fraction at
    // 0.1; the change of loop number catches it. An exit time of exactly 1 is met only through
    // this wrap test, as the fraction stays below 1.
    return cur - cycle >= t.exitTime || cycle > std::floor(current_.previousTime);
}

bool Animator::tryTransitions(const std::vector<CompiledTransition>& list, int first, int count,
                              bool fromAnyState) {
    for (int i = first; i < first + count; ++i) {
        const CompiledTransition& t = list[static_cast<std::size_t>(i)];
        // With neither condition nor exit time it would fire on the first tick that looked at it,
        // so it is ignored.
        if (t.conditionCount == 0 && !t.hasExitTime)
            continue;
        // Otherwise an any-state transition whose condition stays true would restart its own
        // target again and again. A transition listed on the state itself is not held back by this
        // flag.
        if (fromAnyState && t.to == current_.index && !t.canTransitionToSelf)
            continue;
        if (t.hasExitTime && !exitTimeReached(t))
            continue;
        if (!conditionsHold(t))
            continue;
        // Callbacks run by take() may rebuild the list, so nothing may read t or the list after
        // this call.
        take(t);
        return true;
    }
    return false;
}

void Animator::take(const CompiledTransition& chosen) {
    const CompiledTransition t = chosen;  // callbacks may rebind and rebuild the tables
    // Triggers are used up before any callback runs, so one set again inside a callback survives
    // for a later transition. Only conditions that tested for a set trigger clear it. Slots need
    // no check here, because take() is reached only after conditionsHold() has refused those at
    // -1.
    for (int k = 0; k < t.conditionCount; ++k) {
        const CompiledCondition& c = conditions_[static_cast<std::size_t>(t.firstCondition + k)];
        Slot& s = slots_[static_cast<std::size_t>(c.slot)];
        if (c.mode == ConditionMode::If && s.type == ParameterType::Trigger)
            s.b = false;
    }
    // In a fade, the old state stays in current_ and keeps running; its onStateExit waits until
    // tick() ends the fade.
    if (t.duration > 0) {
        fadeDuration_ = t.duration;
        fadeElapsed_ = 0;
        enter(t.to, next_);
        return;
    }
    const unsigned g = ++generation_;
    exit(current_);
    if (generation_ != g)
        return;
    enter(t.to, current_);
}

void Animator::tick(float deltaSeconds) {
    if (!controller_ || states_.empty() || current_.index < 0)
        return;
    // A negative step counts as 0. The animator's speed scales fades and root motion along with
    // state time, and a tick with dt 0 still updates behaviours and tests transitions.
    const float dt = (deltaSeconds > 0 ? deltaSeconds : 0.0f) * speed_;
    if (enterPending_) {
        enterPending_ = false;
        const unsigned before = generation_;
        enter(current_.index, current_);
        // enter() adds one itself, so any other value means a callback switched state, and the
        // rest of this tick would belong to a state already left.
        if (generation_ != before + 1)
            return;  // a behaviour switched state
    }
    const unsigned g = generation_;

    advance(current_, dt);
    if (generation_ != g)
        return;
    if (next_.index >= 0) {
        advance(next_, dt);
        if (generation_ != g)
            return;
        fadeElapsed_ += dt;
    }

    velocity_ = motionOf(current_.index);
    if (next_.index >= 0)
        velocity_ = lerp(velocity_, motionOf(next_.index), transitionProgress());
    if (applyRootMotion && dt > 0 && velocity_ != Vec3{}) {
        transform().translate(velocity_ * dt, Space::Self);
    }

    auto update = [&](const Playing& p) {
        if (p.index < 0)
            return true;
        const CompiledState& cs = states_[static_cast<std::size_t>(p.index)];
        const StateInfo si = info(p);
        for (int i = 0; i < cs.behaviourCount; ++i) {
            behaviours_[static_cast<std::size_t>(cs.firstBehaviour + i)]->onStateUpdate(*this, si);
            if (generation_ != g)
                return false;
        }
        return true;
    };
    if (!update(current_) || !update(next_))
        return;

    if (next_.index >= 0) {
        // A 0.25 s fade ticked at 0.1 s reaches 0.1, 0.2 and then 0.3, so it ends on the third
        // tick after the one that started it.
        if (fadeElapsed_ < fadeDuration_)
            return;  // no transitions during a fade
        const Playing leaving = current_;
        // The incoming state keeps the time it gained during the fade and is not entered again,
        // since its onStateEnter ran when the fade began. Only the old state's exit is still owed.
        current_ = next_;
        next_ = {};
        fadeDuration_ = fadeElapsed_ = 0;
        const unsigned g2 = ++generation_;
        exit(leaving);
        if (generation_ != g2)
            return;
    }

    // Any-state transitions come first and win over the state's own. A true result also skips the
    // block below, so at most one transition is taken per tick and current_ is not read after
    // callbacks may have changed it.
    if (!tryTransitions(anyTransitions_, 0, static_cast<int>(anyTransitions_.size()), true)) {
        const CompiledState& cs = states_[static_cast<std::size_t>(current_.index)];
        tryTransitions(stateTransitions_, cs.firstTransition, cs.transitionCount, false);
    }
}

void Animator::lateUpdate() {
    tick(time().deltaTime());
}

}  // namespace ew

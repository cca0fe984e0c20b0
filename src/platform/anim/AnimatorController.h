#pragma once
// Animation state machines as data. A scene builder makes a controller in code, then hands it to
// any number of Animators; each Animator keeps its own parameter values, playing state and
// behaviour instances. Build the controller completely before giving it to an Animator: the
// Animator compiles it once when it is bound.
//
//   auto c = std::make_shared<AnimatorController>("dragon");
//   c->addTrigger("Attack");
//   c->addInt("AttackID");
//   AnimatorState& idle = c->addState("Idle", 1.0f);
//   AnimatorState& bite = c->addState("Bite", 0.8f, false);
//   bite.addBehaviour<MyBehaviour>();
//   c->addTransition(idle, bite)
//       .when(Condition::trigger("Attack"))
//       .when(Condition::equals("AttackID", 1));
//   c->addTransition(bite, idle).withExitTime(1.0f).withDuration(0.1f);
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Vec.h"

namespace ew {

class Animator;

// 32-bit FNV-1a of a name: the id of a parameter, a state or an event.
constexpr int hashName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char ch : name) {
        h ^= static_cast<std::uint8_t>(ch);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

enum class ParameterType : std::uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int id = 0;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;  // bools only; a trigger always starts unset
};

// What behaviours and the renderer see of a playing state. The name views the controller's
// own string, valid while the controller lives.
struct StateInfo {
    int index = -1;  // -1: no state (no controller, or no state being faded into)
    int nameId = 0;
    std::string_view name;
    float normalizedTime = 0;  // 0 at entry, 1 after one length; keeps growing past 1
    float length = 0;          // s
    bool loop = false;

    bool valid() const { return index >= 0; }
    bool isName(std::string_view n) const { return valid() && name == n; }
};

// Attached to a state; one instance per Animator, made when the controller is bound.
class StateBehaviour {
  public:
    virtual ~StateBehaviour() = default;
    virtual void onStateEnter(Animator& /*animator*/, const StateInfo& /*state*/) {}
    virtual void onStateUpdate(Animator& /*animator*/, const StateInfo& /*state*/) {}
    virtual void onStateExit(Animator& /*animator*/, const StateInfo& /*state*/) {}
};

// If: trigger set or bool true. IfNot: trigger unset or bool false. Equals, NotEqual: ints.
// Greater, Less: floats (or ints, compared with the threshold), strict.
enum class ConditionMode : std::uint8_t { If, IfNot, Equals, NotEqual, Greater, Less };

struct Condition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;  // Greater, Less
    int value = 0;        // Equals, NotEqual

    static Condition trigger(std::string name) { return {std::move(name), ConditionMode::If}; }
    static Condition isTrue(std::string name) { return {std::move(name), ConditionMode::If}; }
    static Condition isFalse(std::string name) { return {std::move(name), ConditionMode::IfNot}; }
    static Condition equals(std::string name, int v) {
        return {std::move(name), ConditionMode::Equals, 0, v};
    }
    static Condition notEquals(std::string name, int v) {
        return {std::move(name), ConditionMode::NotEqual, 0, v};
    }
    static Condition greater(std::string name, float t) {
        return {std::move(name), ConditionMode::Greater, t};
    }
    static Condition less(std::string name, float t) {
        return {std::move(name), ConditionMode::Less, t};
    }
};

// A transition fires when all its conditions hold and, with an exit time, once the source
// state's normalized time has reached it (in a looping state: within each loop, for exit times
// up to 1). One with neither conditions nor an exit time never fires. The triggers it tests are
// consumed when it fires.
//
// duration is a cross-fade in seconds: the target state is entered at once and plays beside the
// source, root motion blends from one to the other, and the source is left (onStateExit) when
// the fade ends. No other transition is taken during a fade; triggers set meanwhile wait.
struct AnimatorTransition {
    int from = -1;  // state index, or AnimatorController::kAnyState
    int to = 0;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalized time of the source state
    float duration = 0;                // s
    bool canTransitionToSelf = false;  // any-state transitions only

    AnimatorTransition& when(Condition c) {
        conditions.push_back(std::move(c));
        return *this;
    }
    AnimatorTransition& withExitTime(float normalizedTime) {
        hasExitTime = true;
        exitTime = normalizedTime;
        return *this;
    }
    AnimatorTransition& withDuration(float seconds) {
        duration = seconds < 0 ? 0 : seconds;
        return *this;
    }
    AnimatorTransition& allowSelf(bool allow = true) {
        canTransitionToSelf = allow;
        return *this;
    }
};

// One motion of a blend: where it sits in the space of the two blend parameters and how fast it
// carries the object, in local units per second.
struct BlendMotion {
    Vec2 position;
    Vec3 velocity;
};

// A timed hook at a normalized time of a state, in [0, 1]; fires every loop of a looping state.
// call runs for every Animator; handlers an Animator registered for the name run after it.
struct AnimationEvent {
    float normalizedTime = 0;
    std::string name;
    int id = 0;
    std::function<void(Animator&)> call;
};

struct AnimatorState {
    using BehaviourFactory = std::function<std::unique_ptr<StateBehaviour>()>;

    std::string name;
    int id = 0;
    int index = 0;
    float length = 1.0f;  // s; at least 1 ms
    bool loop = true;
    float speed = 1.0f;  // plays (and moves) this much faster than real time
    Vec3 velocity{};     // root motion without a blend, local units/s
    // With motions, the root motion is their 2D blend (gradient bands) at the current values of
    // the float parameters blendX and blendY; an empty blendY blends along blendX alone.
    std::string blendX;
    std::string blendY;
    std::vector<BlendMotion> motions;
    std::vector<AnimationEvent> events;
    std::vector<BehaviourFactory> behaviours;

    AnimatorState& withMotion(Vec3 localVelocity) {
        velocity = localVelocity;
        return *this;
    }
    AnimatorState& withSpeed(float s) {
        speed = s < 0 ? 0 : s;
        return *this;
    }
    AnimatorState& withBlend(std::string xParameter, std::string yParameter,
                             std::vector<BlendMotion> blend) {
        blendX = std::move(xParameter);
        blendY = std::move(yParameter);
        motions = std::move(blend);
        return *this;
    }
    AnimatorState& addEvent(float normalizedTime, std::string eventName,
                            std::function<void(Animator&)> call = {}) {
        // Kept in time order, so the events one tick passes fire in order.
        const float t = normalizedTime < 0 ? 0 : (normalizedTime > 1 ? 1 : normalizedTime);
        auto at = events.begin();
        while (at != events.end() && at->normalizedTime <= t)
            ++at;
        const int eventId = hashName(eventName);
        events.insert(at, AnimationEvent{t, std::move(eventName), eventId, std::move(call)});
        return *this;
    }
    template <class T, class... Args>
    AnimatorState& addBehaviour(Args... args) {
        behaviours.emplace_back([args...]() -> std::unique_ptr<StateBehaviour> {
            return std::make_unique<T>(args...);
        });
        return *this;
    }
};

class AnimatorController {
  public:
    static constexpr int kAnyState = -1;

    explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // Parameters. Adding a name twice keeps the first one (and logs a warning).
    AnimatorParameter& addFloat(std::string name, float defaultValue = 0);
    AnimatorParameter& addInt(std::string name, int defaultValue = 0);
    AnimatorParameter& addBool(std::string name, bool defaultValue = false);
    AnimatorParameter& addTrigger(std::string name);

    // States. The first state added is the default until setDefaultState says otherwise.
    // References stay valid while the controller lives.
    AnimatorState& addState(std::string name, float lengthSeconds = 1.0f, bool loop = true);
    void setDefaultState(const AnimatorState& state) { defaultState_ = state.index; }
    bool setDefaultState(std::string_view name);
    int defaultState() const { return defaultState_; }

    // Transitions, evaluated any-state ones first, then those of the current state, each group
    // in the order added; the first that can fire wins.
    AnimatorTransition& addTransition(const AnimatorState& from, const AnimatorState& to);
    AnimatorTransition& addAnyStateTransition(const AnimatorState& to);

    int stateIndex(std::string_view name) const;      // -1 when there is none
    int parameterIndex(std::string_view name) const;  // -1 when there is none
    std::size_t stateCount() const { return states_.size(); }
    const AnimatorState& state(std::size_t index) const { return states_[index]; }
    AnimatorState& state(std::size_t index) { return states_[index]; }
    std::size_t parameterCount() const { return parameters_.size(); }
    const AnimatorParameter& parameter(std::size_t index) const { return parameters_[index]; }
    std::size_t transitionCount() const { return transitions_.size(); }
    const AnimatorTransition& transition(std::size_t index) const { return transitions_[index]; }

  private:
    AnimatorParameter& addParameter(std::string name, ParameterType type);

    std::string name_;
    std::deque<AnimatorParameter> parameters_;
    std::deque<AnimatorState> states_;
    std::deque<AnimatorTransition> transitions_;
    int defaultState_ = 0;
};

}  // namespace ew

#pragma once
// Plays an AnimatorController on its object: holds the parameter values, runs the transitions,
// tells state behaviours, fires animation events and, with applyRootMotion, moves the object by
// the playing state's motion.
//
// Ticks in lateUpdate with the frame's scaled time (after updates and timed routines, so
// parameters set anywhere earlier in the frame act in the same frame). One tick: advance the
// playing state (and the one being faded into), firing the events passed and calling
// onStateUpdate; apply root motion; end a finished cross-fade; then take at most one transition.
// A state's onStateEnter runs when it is entered (the default state's on the first tick).
//
// Parameters by name or by id: parameterId("locomotion") once at start, then the int overloads
// every frame. Setting a parameter the controller lacks, or with the wrong kind, does nothing
// (with one warning per parameter). Without a controller every call is a no-op.
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"

namespace ew {

class Animator : public Component {
  public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;

    // When set, the playing state's motion moves the object in its own local axes by
    // velocity x scaled frame time every tick.
    bool applyRootMotion = false;

    // Binds a controller: parameters at their defaults, the default state about to be entered,
    // fresh behaviour instances. Null unbinds. Not from inside a behaviour or event callback.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    static int parameterId(std::string_view name) { return hashName(name); }

    void setTrigger(std::string_view name);
    void setTrigger(int id);
    void resetTrigger(std::string_view name);
    void resetTrigger(int id);
    void setInteger(std::string_view name, int value);
    void setInteger(int id, int value);
    void setFloat(std::string_view name, float value);
    void setFloat(int id, float value);
    void setBool(std::string_view name, bool value);
    void setBool(int id, bool value);

    // Missing parameters read as 0 / false. getBool also reads whether a trigger is set.
    int getInteger(std::string_view name) const { return getInteger(parameterId(name)); }
    int getInteger(int id) const;
    float getFloat(std::string_view name) const { return getFloat(parameterId(name)); }
    float getFloat(int id) const;
    bool getBool(std::string_view name) const { return getBool(parameterId(name)); }
    bool getBool(int id) const;
    bool hasParameter(std::string_view name) const { return hasParameter(parameterId(name)); }
    bool hasParameter(int id) const { return findSlot(id) >= 0; }

    // Back to the default state with every parameter at its default. The states being left are
    // told (onStateExit), so nothing a behaviour switched on stays on; the default state's
    // onStateEnter runs on the next tick.
    void rebind();

    // Switches to a state at once, cutting any cross-fade. False for an unknown state.
    bool play(std::string_view stateName);

    // The playing state; during a cross-fade, the state being left.
    StateInfo currentState() const { return info(current_); }
    // The state being faded into; invalid when there is no cross-fade.
    StateInfo nextState() const { return info(next_); }
    bool inTransition() const { return next_.index >= 0; }
    // 0 at the start of a cross-fade, 1 at its end; 0 without one.
    float transitionProgress() const;
    // Root motion of the last tick, local units per second (computed with or without
    // applyRootMotion).
    Vec3 velocity() const { return velocity_; }

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }

    // This animator's instance of a behaviour type, the first found across the states.
    template <class T>
    T* getBehaviour() const {
        for (const auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get()))
                return t;
        }
        return nullptr;
    }

    // Runs handler whenever an animation event of this name fires on this animator.
    void onEvent(std::string_view eventName, std::function<void()> handler);

    // One step of the state machine; lateUpdate calls it with the frame's scaled time.
    void tick(float deltaSeconds);

    void lateUpdate() override;

  private:
    struct Slot {
        int id = 0;
        ParameterType type = ParameterType::Float;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct CompiledCondition {
        int slot = -1;  // -1: unknown parameter, never holds
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
        int value = 0;
    };
    struct CompiledTransition {
        int to = 0;
        int firstCondition = 0;
        int conditionCount = 0;
        bool hasExitTime = false;
        float exitTime = 1;
        float duration = 0;
        bool canTransitionToSelf = false;
    };
    struct CompiledState {
        int firstTransition = 0;  // into stateTransitions_
        int transitionCount = 0;
        int firstBehaviour = 0;  // into behaviours_
        int behaviourCount = 0;
        int blendX = -1;  // slots of the blend parameters
        int blendY = -1;
    };
    struct Playing {
        int index = -1;
        float normalizedTime = 0;
        float previousTime = 0;
        bool fresh = true;  // entered and not yet advanced: events at 0 still due
    };

    int findSlot(int id) const;
    // The slot of a parameter of this kind, or null (and one warning per id).
    Slot* resolve(int id, ParameterType type, std::string_view name);
    void compile();
    void resetParameters();
    StateInfo info(const Playing& p) const;
    void enter(int stateIndex, Playing& into);
    void exit(const Playing& p);
    void advance(Playing& p, float dt);
    Vec3 motionOf(int stateIndex) const;
    bool conditionsHold(const CompiledTransition& t) const;
    bool exitTimeReached(const CompiledTransition& t) const;
    bool tryTransitions(const std::vector<CompiledTransition>& list, int first, int count,
                        bool fromAnyState);
    void take(const CompiledTransition& t);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Slot> slots_;
    std::vector<CompiledCondition> conditions_;
    std::vector<CompiledTransition> anyTransitions_;
    std::vector<CompiledTransition> stateTransitions_;
    std::vector<CompiledState> states_;
    std::vector<std::unique_ptr<StateBehaviour>> behaviours_;
    std::vector<std::pair<int, std::function<void()>>> eventHandlers_;
    std::vector<int> warned_;

    Playing current_;
    Playing next_;
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
    bool enterPending_ = false;
    float speed_ = 1.0f;
    Vec3 velocity_{};
    unsigned generation_ = 0;  // grows on every state switch, so callbacks that switch are seen
};

}  // namespace ew

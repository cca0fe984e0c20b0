/*
 * Builds the data of an animation state machine: named parameters, states and transitions,
 * appended to deques so that references handed out earlier stay valid as more are added. A state
 * is known by its position in the list; transitions and the default state store that position, so
 * states come before the transitions that join them. Name lookups are linear scans that return the
 * first match.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include "platform/services/Log.h"

namespace ew {

// A known name returns the existing parameter whatever its type, so the adders that write a
// default check the type first: addInt("Speed") after addFloat("Speed") gets the float parameter
// back and leaves it alone.
AnimatorParameter& AnimatorController::addParameter(std::string name, ParameterType type) {
    for (AnimatorParameter& p : parameters_) {
        if (p.name == name) {
            Log::warning("Animator controller '" + name_ + "': parameter '" + name +
                         "' added twice; the first one stays");
            return p;
        }
    }
    AnimatorParameter& p = parameters_.emplace_back();
    // Hashed before the move below takes the string away.
    p.id = hashName(name);
    p.name = std::move(name);
    p.type = type;
    return p;
}

AnimatorParameter& AnimatorController::addFloat(std::string name, float defaultValue) {
    AnimatorParameter& p = addParameter(std::move(name), ParameterType::Float);
    if (p.type == ParameterType::Float)
        p.defaultFloat = defaultValue;
    return p;
}

AnimatorParameter& AnimatorController::addInt(std::string name, int defaultValue) {
    AnimatorParameter& p = addParameter(std::move(name), ParameterType::Int);
    if (p.type == ParameterType::Int)
        p.defaultInt = defaultValue;
    return p;
}

AnimatorParameter& AnimatorController::addBool(std::string name, bool defaultValue) {
    AnimatorParameter& p = addParameter(std::move(name), ParameterType::Bool);
    if (p.type == ParameterType::Bool)
        p.defaultBool = defaultValue;
    return p;
}

AnimatorParameter& AnimatorController::addTrigger(std::string name) {
    return addParameter(std::move(name), ParameterType::Trigger);
}

AnimatorState& AnimatorController::addState(std::string name, float lengthSeconds, bool loop) {
    if (stateIndex(name) >= 0) {
        Log::warning("Animator controller '" + name_ + "': state '" + name +
                     "' added twice; lookups by name find the first");
    }
    AnimatorState& s = states_.emplace_back();
    s.id = hashName(name);
    s.name = std::move(name);
    // Equals the position in states_, because states are only ever appended: the third state gets
    // 2.
    s.index = static_cast<int>(states_.size()) - 1;
    s.length = std::max(lengthSeconds, 0.001f);
    s.loop = loop;
    return s;
}

bool AnimatorController::setDefaultState(std::string_view name) {
    const int index = stateIndex(name);
    // An unknown name leaves the current default as it was.
    if (index < 0)
        return false;
    defaultState_ = index;
    return true;
}

// Only the indices are kept, so both states must belong to this controller; an index from another
// one could name a different state here.
AnimatorTransition& AnimatorController::addTransition(const AnimatorState& from,
                                                      const AnimatorState& to) {
    AnimatorTransition& t = transitions_.emplace_back();
    t.from = from.index;
    t.to = to.index;
    return t;
}

AnimatorTransition& AnimatorController::addAnyStateTransition(const AnimatorState& to) {
    AnimatorTransition& t = transitions_.emplace_back();
    // Cannot clash with a real state, whose index starts at 0.
    t.from = kAnyState;
    t.to = to.index;
    return t;
}

int AnimatorController::stateIndex(std::string_view name) const {
    for (const AnimatorState& s : states_) {
        if (s.name == name)
            return s.index;
    }
    return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace ew

#pragma once
// The dragons' animation state machines, as data.
#include <memory>

#include "platform/anim/AnimatorController.h"

namespace game {

// Fly, shoot, dive, strike, reaction and death of the top-down dragon.
std::shared_ptr<const ew::AnimatorController> topDownDragonAnimations();
// Walk blend with motion (forward speed from "locomotion"), attacks by "AttackID" carrying the
// attack-end behaviour, reaction, death and the fly-away of a left level.
std::shared_ptr<const ew::AnimatorController> groundDragonAnimations();

inline constexpr float kGroundWalkSpeed = 4.5f;  // m/s at full stick

}  // namespace game

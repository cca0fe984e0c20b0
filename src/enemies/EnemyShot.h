#pragma once
// What the shooting enemies share about a shot: the cooldown, the aim above the dragon and the
// launch of the projectile copy.
#include "platform/core/Engine.h"
#include "platform/core/Prefab.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace game {

// The cooldown after a shot: `canShoot` turns true again after `seconds` of game time. The flag
// belongs to the component that owns the routine, so it outlives the wait.
ew::Routine shotCooldown(float seconds, bool& canShoot);

// Turns the muzzle at the target, then pitches it up by `tiltDegrees` (Euler x minus the tilt).
// The pitch stops at straight up, so a target high overhead is never shot at backwards.
void aimAbove(ew::Transform& muzzle, const ew::Vec3& target, float tiltDegrees);

// Copies `projectile` at the muzzle and sends it along the muzzle's forward at `speed` (m/s).
// With `gravityOff` the copy flies straight; otherwise it keeps its own gravity setting.
// Nothing (null) for an empty template.
ew::Object* fireProjectile(ew::Engine& engine, const ew::Prefab& projectile,
                           const ew::Transform& muzzle, float speed, bool gravityOff);

}  // namespace game

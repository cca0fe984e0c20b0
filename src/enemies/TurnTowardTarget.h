#pragma once
// The one rule by which archers, mechanical shooters, enemy buildings and ramp carts turn toward
// the dragon: about the vertical only, faster the larger the remaining angle.
#include "platform/core/Transform.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace game {

// One frame's turn of `current` toward `targetPosition` as seen from `referencePoint`. Keeps
// `current` when the target has no horizontal offset (straight overhead, or at the reference
// point), where the look direction has no yaw, and whenever the result would not be finite.
ew::Quat turnTowardTarget(const ew::Quat& current, const ew::Vec3& referencePoint,
                          const ew::Vec3& targetPosition, float frameTime);

// Turns `self` by one frame's step; the reference rotation is always the object's own.
void turnTowardTarget(ew::Transform& self, const ew::Vec3& referencePoint,
                      const ew::Vec3& targetPosition, float frameTime);

}  // namespace game

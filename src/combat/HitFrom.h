#pragma once
// Where a projectile's hit came from: a point back along its flight, so that a marker toward
// it points at the shooter's side even when the projectile is already at the dragon.
#include "platform/math/Vec.h"

namespace ew {
class RigidBody;
}

namespace game {

ew::Vec3 cameFrom(ew::Vec3 at, const ew::RigidBody* body);

}  // namespace game

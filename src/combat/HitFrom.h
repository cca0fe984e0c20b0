#pragma once
// Where a projectile's hit came from: a point back along its flight, so that a marker toward
// it points at the shooter's side even when the projectile is already at the dragon.
#include "platform/math/Vec.h"

namespace ew {
class RigidBody;
}

namespace game {

ew::Vec3 cameFrom(ew::Vec3 at, const ew::RigidBody* body);

// The stereo pan (-1 left .. 1 right) of a sound from `from` heard at `listener` by a player
// looking through a camera whose right is `cameraRight`: the sine of the angle between the
// direction to the sound and the camera's forward, both taken flat on the ground, so that the
// top-down view pans by the screen's sides and the view from behind by the dragon's.
float panToward(ew::Vec3 listener, ew::Vec3 from, ew::Vec3 cameraRight);

}  // namespace game

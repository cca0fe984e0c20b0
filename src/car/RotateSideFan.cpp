/*
 * Multiplying the step's turn on the right keeps the axis in the fan's own frame.
 */
#include "car/RotateSideFan.h"

#include "platform/core/Time.h"

namespace game {

void RotateSideFan::fixedUpdate() {
    ew::Transform& t = transform();
    t.setLocalRotation(t.localRotation() *
                       ew::Quat::angleAxis(rotatator * time().deltaTime(), ew::Vec3::right()));
}

}  // namespace game

/*
 * Scaling by the frame time keeps the turning speed independent of the frame rate.
 */
#include "car/RotateTopFan.h"

#include "platform/core/Time.h"

namespace game {

void RotateTopFan::update() {
    ew::Transform& t = transform();
    t.setLocalRotation(t.localRotation() *
                       ew::Quat::angleAxis(rotatator * time().deltaTime(), ew::Vec3::up()));
}

}  // namespace game

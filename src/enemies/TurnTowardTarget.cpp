#include "enemies/TurnTowardTarget.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace game {

namespace {
// Below this horizontal offset (metres) the look direction has no usable yaw.
constexpr float kMinHorizontal = 1e-5f;
}  // namespace

ew::Quat turnTowardTarget(const ew::Quat& current, const ew::Vec3& referencePoint,
                          const ew::Vec3& targetPosition, float frameTime) {
    const ew::Vec3 d = targetPosition - referencePoint;
    if (!ew::isFinite(d) || !ew::isFinite(current) || !std::isfinite(frameTime))
        return current;
    if (std::sqrt(d.x * d.x + d.z * d.z) < kMinHorizontal)
        return current;

    const ew::Quat look = ew::Quat::lookRotation(d, ew::Vec3::up());
    // Yaw from the look rotation, tilt and roll kept from the current one; not normalised.
    const ew::Quat goal{current.x, look.y, current.z, look.w};
    const ew::Quat turned = ew::nlerp(current, goal, ew::mathf::clamp01(2.0f * frameTime));
    return ew::isFinite(turned) ? turned : current;
}

void turnTowardTarget(ew::Transform& self, const ew::Vec3& referencePoint,
                      const ew::Vec3& targetPosition, float frameTime) {
    const ew::Quat current = self.rotation();
    const ew::Quat turned = turnTowardTarget(current, referencePoint, targetPosition, frameTime);
    if (turned != current)
        self.setRotation(turned);
}

}  // namespace game

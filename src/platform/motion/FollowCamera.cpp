/*
 * Eases a heading and a height towards the target's, then rebuilds the camera position from those
 * two values. yaw_ carries the eased heading between frames, while the height is read back from
 * the camera's own transform. hasYaw_ is false until a heading is chosen for the current target,
 * and that first update either cuts or starts the swing.
 */
#include "platform/motion/FollowCamera.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/math/Quat.h"

namespace ew {

namespace {

// Heading of a direction about the vertical, in degrees; 0 along +Z, 90 along +X.
float headingOf(Vec3 dir, float fallback) {
    // A direction pointing almost straight up or down has no usable heading.
    if (dir.x * dir.x + dir.z * dir.z < 1e-10f)
        return fallback;
    return std::atan2(dir.x, dir.z) * mathf::kRad2Deg;
}

// Frame-rate independent approach factor.
float follow(float damping, float dt) {
    // The gap shrinks by exp(-damping * dt), so two half steps equal one whole; damping 3 over 0.1
    // s closes about 26% of it.
    return damping > 0 ? 1.0f - std::exp(-damping * dt) : 1.0f;
}

}  // namespace

void FollowCamera::setTarget(Object* target) {
    // Setting the same target again keeps the heading, so no new cut or swing starts.
    if (target != target_.get())
        hasYaw_ = false;
    target_ = Ref<Object>(target);
}

void FollowCamera::place(float yawDeg, float y) {
    const Transform& t = target_->transform();
    const Vec3 targetPos = t.position();
    // Yaw 90 looks along +X, so a target at x = 0 with distance 10 puts the camera at x = -10.
    Vec3 pos = targetPos - (Quat::euler(0, yawDeg, 0) * Vec3::forward()) * distance;
    pos.y = y;
    transform().setPosition(pos);
    transform().lookAt(targetPos + Vec3{0, lookAtHeight, 0});
}

void FollowCamera::snap() {
    Object* target = target_.get();
    if (target == nullptr)
        return;
    const Transform& t = target->transform();
    yaw_ = headingOf(t.forward(), 0);
    hasYaw_ = true;
    place(yaw_, t.position().y + height);
}

void FollowCamera::lateUpdate() {
    Object* target = target_.get();
    if (target == nullptr)
        return;
    const Transform& t = target->transform();
    const Vec3 targetPos = t.position();
    const float wantedYaw = headingOf(t.forward(), yaw_);
    if (!hasYaw_ && cutToNewTarget) {
        snap();
        return;
    }
    if (!hasYaw_) {
        // Swing round from wherever the camera is now.
        yaw_ = headingOf(targetPos - transform().position(), wantedYaw);
        hasYaw_ = true;
    }
    const float dt = time().deltaTime();
    yaw_ = mathf::lerpAngle(yaw_, wantedYaw, follow(rotationDamping, dt));
    const float y =
        mathf::lerp(transform().position().y, targetPos.y + height, follow(heightDamping, dt));
    place(yaw_, y);
}

}  // namespace ew

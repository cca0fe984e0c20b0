/*
 * Each frame of a running shake replaces the last offset with a fresh random one around origin_,
 * scaled by the share of the duration still left in remaining_.
 */
#include "platform/motion/CameraShake.h"

#include "platform/core/Time.h"

namespace ew {

float CameraShake::random() {
    // Xorshift cannot leave zero, so a zero seed is swapped for a nonzero constant.
    if (state_ == 0)
        state_ = seed != 0 ? seed : 0x9e3779b9u;
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

void CameraShake::shake() {
    if (!isActiveAndEnabled() || shakeDuration <= 0)
        return;
    // During a shake the local position already includes an offset, so the earlier origin_ must be
    // kept.
    if (!isShaking())
        origin_ = transform().localPosition();
    remaining_ = shakeDuration;
}

void CameraShake::stop() {
    if (!isShaking())
        return;
    remaining_ = 0;
    transform().setLocalPosition(origin_);
}

void CameraShake::lateUpdate() {
    const float dt = time().deltaTime();
    if (!isShaking() || dt <= 0)
        return;  // a paused game holds the offset it has
    if (dt >= remaining_) {
        stop();
        return;
    }
    remaining_ -= dt;
    // A point inside the unit ball; rejection keeps the directions even.
    Vec3 v;
    do {
        v = {random(), random(), random()};
    } while (v.lengthSquared() > 1.0f);
    // With amount 0.2 and duration 0.25, having 0.125 s left limits the offset to 0.1.
    transform().setLocalPosition(origin_ + v * (shakeAmount * remaining_ / shakeDuration));
}

void CameraShake::onDisable() {
    stop();
}

}  // namespace ew

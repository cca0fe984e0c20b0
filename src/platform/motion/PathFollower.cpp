/*
 * Walks a private copy of the path's world points, spending each frame's travel distance leg by
 * leg until it runs out or the path ends. setPath() resets the state and takes the copy; update()
 * then moves position_ towards points_[target_] and writes it to the transform. A negative target_
 * means there is nothing to follow, and finished_ ends the walk until the next setPath().
 */
#include "platform/motion/PathFollower.h"

#include "platform/core/Time.h"
#include "platform/math/Quat.h"

namespace ew {

void PathFollower::setPath(const Path* path) {
    path_ = Ref<const Path>(path);
    points_.clear();
    if (path != nullptr)
        path->worldPoints(points_);
    travelled_ = lapTravelled_ = lapLength_ = 0;
    paused_ = false;
    pauseLeft_ = 0;
    finished_ = false;
    target_ = -1;
    if (points_.empty())
        return;

    const std::size_t n = points_.size();
    for (std::size_t i = 1; i < n; ++i)
        lapLength_ += distance(points_[i - 1], points_[i]);
    if (loop && n > 1)
        lapLength_ += distance(points_[n - 1], points_[0]);

    position_ = points_[0];
    transform().setPosition(position_);
    // A single waypoint is already the end, which also lets update() rely on at least two points.
    if (n < 2) {
        finished_ = true;
        return;
    }
    target_ = 1;
    if (faceAlongPath) {
        const Vec3 dir = (points_[1] - position_).normalized();
        if (dir != Vec3{})
            transform().setRotation(Quat::lookRotation(dir));
    }
}

void PathFollower::pause(float seconds) {
    paused_ = true;
    pauseLeft_ = seconds > 0 ? seconds : 0;
}

void PathFollower::resume() {
    paused_ = false;
    pauseLeft_ = 0;
}

bool PathFollower::isMoving() const {
    return target_ >= 0 && !finished_ && !paused_ && speed > 0 && isActiveAndEnabled();
}

float PathFollower::progress() const {
    if (finished_)
        return 1.0f;
    return lapLength_ > 0 ? lapTravelled_ / lapLength_ : 0.0f;
}

void PathFollower::face(const Vec3& direction, float dt) {
    const Vec3 dir = direction.normalized();
    if (!faceAlongPath || dir == Vec3{})
        return;
    const Quat wanted = Quat::lookRotation(dir);
    transform().setRotation(
        turnSpeed > 0 ? rotateTowards(transform().rotation(), wanted, turnSpeed * dt) : wanted);
}

void PathFollower::update() {
    if (target_ < 0 || finished_)
        return;
    float dt = time().deltaTime();
    if (paused_) {
        if (pauseLeft_ <= 0)
            return;  // until resumed
        pauseLeft_ -= dt;
        if (pauseLeft_ > 0)
            return;
        // With 0.01 s of pause left and a 0.016 s frame, pauseLeft_ becomes -0.006 and 0.006 s of
        // movement remain.
        dt = -pauseLeft_;  // the part of this frame after the pause ran out
        paused_ = false;
        pauseLeft_ = 0;
    }
    if (dt <= 0 || speed <= 0)
        return;

    const int n = static_cast<int>(points_.size());
    // One frame can pass several waypoints: 5 units of travel with 2 to the next one leaves 3 for
    // the leg after.
    float remaining = speed * dt;
    // A closed path of zero length would otherwise spin here for ever.
    for (int hops = 0; remaining > 0 && hops <= 2 * n; ++hops) {
        const Vec3 to = points_[static_cast<std::size_t>(target_)] - position_;
        const float len = to.length();
        // A leg of zero length fails this test, so the division runs only with len above zero.
        if (len > remaining) {
            position_ += to * (remaining / len);
            travelled_ += remaining;
            lapTravelled_ += remaining;
            remaining = 0;
            break;
        }
        position_ = points_[static_cast<std::size_t>(target_)];
        travelled_ += len;
        lapTravelled_ = target_ == 0 ? 0.0f : lapTravelled_ + len;  // back at the start: new lap
        remaining -= len;
        if (++target_ < n)
            continue;
        if (!loop) {
            finished_ = true;
            target_ = n - 1;
            break;
        }
        target_ = 0;
    }
    transform().setPosition(position_);

    if (finished_) {
        // position_ now equals the last waypoint, so the direction has to come from the final leg.
        face(points_[static_cast<std::size_t>(n - 1)] - points_[static_cast<std::size_t>(n - 2)],
             dt);
        // The callback comes last, so it can call setPath() to start another path without this
        // update overwriting the new state.
        if (onFinished)
            onFinished();
        return;
    }
    face(points_[static_cast<std::size_t>(target_)] - position_, dt);
}

}  // namespace ew

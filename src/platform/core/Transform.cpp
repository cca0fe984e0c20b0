/*
 * Works out world position, rotation and scale from the parent chain on request and keeps each
 * result until a transform on that chain changes. World setters convert their value into the
 * parent's frame and pass it to the local setters, whose changed() stamps the subtree as moved and
 * drops its kept values. The const getters write this mutable cache, so reading is not free of
 * side effects.
 */
#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace ew {

void Transform::markMoved() {
    const std::uint64_t now = owner_->engine().moveClock();
    // Further changes within one clock value stop here, without walking the subtree again.
    if (movedAt_ != now)
        stampSubtree(now);
}

void Transform::stampSubtree(std::uint64_t now) {
    movedAt_ = now;
    for (const auto& child : owner_->children_) {
        // A child already stamped now has its whole subtree stamped now.
        if (child->transform_.movedAt_ != now)
            child->transform_.stampSubtree(now);
    }
}

void Transform::forgetSubtree() {
    known_ = 0;
    keeps_ = false;
    for (const auto& child : owner_->children_) {
        // An unmarked child has nothing kept anywhere below it, because keep() marks every
        // ancestor of a kept value.
        if (child->transform_.keeps_)
            child->transform_.forgetSubtree();
    }
}

void Transform::keep(Known what) const {
    known_ |= what;
    // Stops at the first marked ancestor, since those above it are marked too. Without the marks,
    // forgetSubtree() would miss this value and leave it stale.
    for (const Transform* t = this; t != nullptr && !t->keeps_; t = t->parent())
        t->keeps_ = true;
}

Vec3 Transform::position() const {
    if ((known_ & kPosition) == 0) {
        const Transform* p = parent();
        worldPosition_ = p != nullptr ? p->transformPoint(localPosition_) : localPosition_;
        keep(kPosition);
    }
    return worldPosition_;
}

Quat Transform::rotation() const {
    if ((known_ & kRotation) == 0) {
        const Transform* p = parent();
        worldRotation_ = p != nullptr ? p->rotation() * localRotation_ : localRotation_;
        keep(kRotation);
    }
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if ((known_ & kScale) == 0) {
        const Transform* p = parent();
        // Multiplies per axis and ignores rotation: under a parent scaled (2,1,1), an unscaled
        // child turned 90 degrees about z still reports (2,1,1).
        worldScale_ = p != nullptr ? scale(p->lossyScale(), localScale_) : localScale_;
        keep(kScale);
    }
    return worldScale_;
}

void Transform::setPosition(const Vec3& world) {
    const Transform* p = parent();
    setLocalPosition(p != nullptr ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const Quat& world) {
    const Transform* p = parent();
    // Solves parent * local = world for local; normalizing keeps rounding errors from building up.
    setLocalRotation(p != nullptr ? (p->rotation().inverse() * world).normalized() : world);
}

void Transform::setPositionAndRotation(const Vec3& world, const Quat& rot) {
    setPosition(world);
    setRotation(rot);
}

void Transform::translate(const Vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDeg, Space space) {
    const Quat q = Quat::euler(eulerDeg);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's.
        setLocalRotation((localRotation_ * q).normalized());
    } else {
        setRotation((q * rotation()).normalized());
    }
}

void Transform::rotate(const Vec3& axis, float deg, Space space) {
    const Quat q = Quat::angleAxis(deg, axis);
    if (space == Space::Self) {
        setLocalRotation((localRotation_ * q).normalized());
    } else {
        setRotation((q * rotation()).normalized());
    }
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    const Vec3 dir = worldTarget - position();
    if (dir.lengthSquared() < 1e-12f)
        return;  // looking at itself keeps the rotation
    setRotation(Quat::lookRotation(dir, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    // Up the chain one step at a time: each level maps the point into its parent's frame. A
    // plain level's sums come to the point itself plus +0.
    Vec3 v = local;
    for (const Transform* t = this; t != nullptr; t = t->parent()) {
        if (t->plain_) {
            v = Vec3{} + v;
        } else {
            v = t->localPosition_ + t->localRotation_ * scale(t->localScale_, v);
        }
    }
    return v;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Transform* p = parent();
    // Undoes the outermost ancestor first, then each level down to this one.
    const Vec3 inParent = p != nullptr ? p->inverseTransformPoint(world) : world;
    const Vec3 unrotated = localRotation_.inverse() * (inParent - localPosition_);
    // An axis scaled to 0 has no inverse, so it yields 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(unrotated.x, localScale_.x), div(unrotated.y, localScale_.y),
            div(unrotated.z, localScale_.z)};
}

Mat4 Transform::localToWorldMatrix() const {
    const Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    const Transform* p = parent();
    return p != nullptr ? p->localToWorldMatrix() * local : local;
}

}  // namespace ew

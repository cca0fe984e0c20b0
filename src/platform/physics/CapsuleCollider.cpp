/*
 * Stores a capsule's radius, height and axis; each setter ends in shapeChanged(), which does
 * nothing until the collider has joined a world.
 */
#include "platform/physics/CapsuleCollider.h"

namespace ew {

CapsuleCollider::CapsuleCollider(float radius, float height, Axis direction, const Vec3& center)
    : Collider(Shape::Capsule) {
    setRadius(radius);
    setHeight(height);
    setDirection(direction);
    setCenter(center);
}

void CapsuleCollider::setRadius(float radius) {
    // The comparison also turns NaN into 0, since NaN > 0 is false.
    radius_ = radius > 0 ? radius : 0;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height > 0 ? height : 0;
    shapeChanged();
}

void CapsuleCollider::setDirection(Axis direction) {
    direction_ = direction;
    shapeChanged();
}

}  // namespace ew

/*
 * Clamps the radius so that a negative or NaN value becomes zero, then reports the change.
 */
#include "platform/physics/SphereCollider.h"

namespace ew {

SphereCollider::SphereCollider(float radius, const Vec3& center) : Collider(Shape::Sphere) {
    setRadius(radius);
    setCenter(center);
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius > 0 ? radius : 0;
    shapeChanged();
}

}  // namespace ew

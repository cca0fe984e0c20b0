/*
 * Holds the edge lengths of a box and reports each new size through shapeChanged() so the world
 * can pick it up.
 */
#include "platform/physics/BoxCollider.h"

namespace ew {

BoxCollider::BoxCollider(const Vec3& size, const Vec3& center) : Collider(Shape::Box) {
    setSize(size);
    setCenter(center);
}

void BoxCollider::setSize(const Vec3& size) {
    size_ = {size.x > 0 ? size.x : 0, size.y > 0 ? size.y : 0, size.z > 0 ? size.z : 0};
    shapeChanged();
}

}  // namespace ew

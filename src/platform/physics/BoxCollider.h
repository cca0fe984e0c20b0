#pragma once
#include "platform/physics/Collider.h"

namespace ew {

class BoxCollider final : public Collider {
  public:
    BoxCollider() : Collider(Shape::Box) {}
    explicit BoxCollider(const Vec3& size, const Vec3& center = {});

    // Full edge lengths in metres, in the object's local frame; negative values count as 0.
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& size);

  private:
    Vec3 size_{1, 1, 1};
};

}  // namespace ew

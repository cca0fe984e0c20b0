#pragma once
#include "platform/physics/Collider.h"

namespace ew {

class SphereCollider final : public Collider {
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    explicit SphereCollider(float radius, const Vec3& center = {});

    // Metres; scaled by the largest axis of the object's scale.
    float radius() const { return radius_; }
    void setRadius(float radius);

  private:
    float radius_ = 0.5f;
};

}  // namespace ew

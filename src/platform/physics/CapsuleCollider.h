#pragma once
#include "platform/physics/Collider.h"

namespace ew {

class CapsuleCollider final : public Collider {
  public:
    enum class Axis : std::uint8_t { X = 0, Y = 1, Z = 2 };

    CapsuleCollider() : Collider(Shape::Capsule) {}
    CapsuleCollider(float radius, float height, Axis direction = Axis::Y, const Vec3& center = {});

    float radius() const { return radius_; }  // m
    void setRadius(float radius);
    // Total length in metres including both caps; never less than twice the radius.
    float height() const { return height_; }
    void setHeight(float height);
    // The local axis the capsule runs along.
    Axis direction() const { return direction_; }
    void setDirection(Axis direction);

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Axis direction_ = Axis::Y;
};

}  // namespace ew

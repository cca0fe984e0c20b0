#pragma once
// Collision shapes on scene objects.
//
// A collider is a part of the nearest active RigidBody on its own object or above it and moves
// with that body. With no body above it the collider is static; once code moves its object
// after it joined the world, it counts as a moving collider and is pushed to the world every
// physics step (the flying dragon's triggers, a pickup carried by code).
//
// Adding, enabling, resizing or re-parenting takes effect at the next physics step (or at the
// next query, whichever comes first). Disabling the collider or deactivating its object takes
// it out of the world at once; see PhysicsWorld.h for the contacts that then end.
//
// The layer is the object's layer. Scale: the object's lossy scale scales the shape and center.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Vec.h"

namespace ew {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderState;
struct WorldImpl;
}  // namespace detail

class Collider : public Component {
  public:
    enum class Shape : std::uint8_t { Box, Sphere, Capsule, HeightField };

    ~Collider() override;

    Shape shape() const { return shape_; }
    // A trigger reports overlaps (enter, stay, exit) and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // A trigger that hears only bodies reports nothing with a collider that has no rigid body
    // (the ground, walls, props, colliders moved by code), and the world does not test such
    // pairs: for a trigger that only waits for a character.
    bool hearsBodiesOnly() const { return hearsBodiesOnly_; }
    void setHearsBodiesOnly(bool only);
    // Offset of the shape in the object's local frame.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& center);
    int layer() const { return object().layer(); }
    // The nearest active-and-enabled RigidBody on this object or above it, or null.
    RigidBody* attachedRigidBody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    explicit Collider(Shape shape) : shape_(shape) {}
    // Subclasses call this when a size changes; the shape is rebuilt at the next step.
    void shapeChanged();

  private:
    friend class PhysicsWorld;
    friend struct detail::WorldImpl;
    void leaveWorld();

    Shape shape_;
    bool isTrigger_ = false;
    bool hearsBodiesOnly_ = false;
    Vec3 center_{};
    PhysicsWorld* world_ = nullptr;
    detail::ColliderState* state_ = nullptr;
};

}  // namespace ew

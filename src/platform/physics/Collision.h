#pragma once
// What a contact report carries. Filled by the physics world after a step; a receiver reads it
// during its onCollisionEnter call only (the world reuses the storage).
#include <vector>

#include "platform/math/Vec.h"

namespace ew {

class Collider;
class Object;
class RigidBody;

struct ContactPoint {
    Vec3 point;   // world, on the other collider's surface
    Vec3 normal;  // unit, from the other collider toward the receiver
};

struct Collision {
    Object* other = nullptr;  // the other side's rigid-body object, else its collider's object
    Collider* otherCollider = nullptr;
    RigidBody* otherBody = nullptr;  // null when the other side has no rigid body
    std::vector<ContactPoint> contacts;
    Vec3 relativeVelocity;  // receiver's velocity minus the other side's, as before the step
};

}  // namespace ew

#pragma once
#include "platform/math/Vec.h"

namespace ew {

class Collider;
class Object;
class RigidBody;

struct RaycastHit {
    Vec3 point;          // world
    Vec3 normal;         // unit, world
    float distance = 0;  // along the ray or sweep; 0 for a body the sweep starts inside
    Collider* collider = nullptr;
    Object* object = nullptr;  // the rigid body's object when there is one, else the collider's
    RigidBody* body = nullptr;
};

}  // namespace ew

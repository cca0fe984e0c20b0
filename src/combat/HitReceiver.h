#pragma once
// Who a hit on a collider reaches; every damage source asks this one rule. A solid collider on
// a character's object, or on a child of it without a rigid body of its own, is part of that
// character: the hit goes to the nearest object from the collider's up that carries stats.
// Triggers (sensors, hit boxes) and children with a body of their own (loose parts) stand for
// themselves, as does a collider that no character owns.
namespace ew {
class Collider;
class Object;
}  // namespace ew

namespace game {

ew::Object& hitReceiver(ew::Collider& hit);

}  // namespace game

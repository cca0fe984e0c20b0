#pragma once
// The named messages between a character's attackers, its stats and the components beside
// them. Send with ew::sendMessage(object, msg::TakeDamage{10}); receive by deriving from
// ew::Receives<msg::TakeDamage>. No receiver is required.
#include "platform/core/Message.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace game::msg {

struct TakeDamage {  // "TakeDamage"
    int damage;
};
struct UpdateHealth {  // "UpdateHealth": health left after a hit on the dragon
    int health;
};
struct onReceiveDamage {  // "onReceiveDamage": health left after a hit on an enemy
    int health;
};
struct OnDeath {};  // "OnDeath"
// Sent by what hits the dragon just before its "TakeDamage": the world point the hit came
// from, for the hurt feedback (the marker at the screen's edge). No receiver is required.
struct HitFrom {
    ew::Vec3 from;
};
// Sent by a melee hit box to its own object once a hit is delivered, for the hit feedback: the
// object hit and the health it lost (0 when it had none to lose). No receiver is required.
struct DealtDamage {
    ew::Ref<ew::Object> target;
    int damage;
};

}  // namespace game::msg

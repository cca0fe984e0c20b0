#pragma once
// The named messages between a character's attackers, its stats and the components beside
// them. Send with ew::sendMessage(object, msg::TakeDamage{10}); receive by deriving from
// ew::Receives<msg::TakeDamage>. No receiver is required.
#include "platform/core/Message.h"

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

}  // namespace game::msg

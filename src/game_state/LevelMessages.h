#pragma once
// Messages from the level flow to the dragons, which sit above it. Send with
// ew::sendMessage(dragon, msg::Revive{}); no receiver is required.
#include "platform/core/Message.h"

namespace game::msg {

struct Revive {};  // the level controller brings the dragon of the current part back

}  // namespace game::msg

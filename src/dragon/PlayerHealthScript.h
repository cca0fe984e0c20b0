#pragma once
// A passive health record; the dragon's live health is its PlayerStats.
#include "platform/core/Component.h"

namespace game {

class PlayerHealthScript : public ew::Component {
  public:
    int currentHealth = 100;
    int MaxHealth = 100;  // not a scene setting: copied from currentHealth at start

    void start() override { MaxHealth = currentHealth; }
};

}  // namespace game

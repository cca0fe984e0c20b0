#pragma once
// Combat numbers of one character. The stats component is the only place where damage is
// applied; it tells the components beside it what happened through the messages of
// CombatMessages.h. Values are set per character in the scene and scaled by the player level
// once, when the character is created.
#include "combat/Character.h"
#include "platform/core/Component.h"

namespace game {

class Stats : public ew::Component {
  public:
    Character character = Character::Enemy;
    int CurrentHealth = 0;
    int MaxHealth = 0;
    int DefencePoints = 0;
    int Attack_Damage = 0;

    virtual void AdjustStats(int level);
};

// value + truncate(float(value * level) * multiplier): the integer product goes to single
// precision before the multiply, and the result is cut toward zero.
int ScaledStat(int value, int level, float multiplier);
int WrappingProduct(int a, int b);
int TruncateToInt(float value);

}  // namespace game

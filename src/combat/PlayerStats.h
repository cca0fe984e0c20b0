#pragma once
// The dragon's stats (one on each dragon). A hit plays the hurt sound and sends "UpdateHealth"
// with the health left, even when that is below 0; a hit that ends the dragon then sends
// "OnDeath", raises the game-over signal and plays the death sound.
#include "combat/Abilities.h"
#include "combat/CombatMessages.h"
#include "combat/Stats.h"
#include "game_state/PlayerHealth.h"

namespace game {

class PlayerStats : public Stats, public ew::Receives<msg::TakeDamage>, public PlayerHealth {
  public:
    Abilities PlayerAbilities;

    void awake() override;
    void AdjustStats(int level) override;
    void TakeDamage(int damage);

    void receive(const msg::TakeDamage& m) override { TakeDamage(m.damage); }
    int health() const override { return CurrentHealth; }
    void setHealth(int health) override { CurrentHealth = health; }
    bool shielded() const override { return shielded_; }
    void setShielded(bool on) override { shielded_ = on; }

  private:
    bool shielded_ = false;
};

}  // namespace game

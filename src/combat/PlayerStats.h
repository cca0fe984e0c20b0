#pragma once
// The dragon's stats (one on each dragon). A hit plays the hurt sound and sends "UpdateHealth"
// with the health left, even when that is below 0; a hit that ends the dragon then sends
// "OnDeath", raises the game-over signal and plays the death sound. A hit whose dealer said
// where it came from ("HitFrom", sent just before) plays the hurt sound panned toward it.
#include "combat/Abilities.h"
#include "combat/CombatMessages.h"
#include "combat/Stats.h"
#include "game_state/PlayerHealth.h"

namespace game {

class PlayerStats : public Stats,
                    public ew::Receives<msg::TakeDamage>,
                    public ew::Receives<msg::HitFrom>,
                    public PlayerHealth {
  public:
    Abilities PlayerAbilities;

    void awake() override;
    void AdjustStats(int level) override;
    void TakeDamage(int damage);

    void receive(const msg::TakeDamage& m) override { TakeDamage(m.damage); }
    void receive(const msg::HitFrom& m) override {
        hitFrom_ = m.from;
        hasHitFrom_ = true;
    }
    // The pan of the last hurt sound, -1 left .. 1 right.
    float lastHurtPan() const { return lastHurtPan_; }
    int health() const override { return CurrentHealth; }
    void setHealth(int health) override { CurrentHealth = health; }
    bool shielded() const override { return shielded_; }
    void setShielded(bool on) override { shielded_ = on; }

  private:
    float hurtPan();

    bool shielded_ = false;
    ew::Vec3 hitFrom_{};
    bool hasHitFrom_ = false;
    float lastHurtPan_ = 0;
};

}  // namespace game

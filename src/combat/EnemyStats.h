#pragma once
// An enemy's stats. A hit sends "onReceiveDamage" with the health left and shakes the camera;
// the hit that ends the enemy sends "OnDeath" and awards its experience to the keeper.
#include "combat/CombatMessages.h"
#include "combat/EnemyType.h"
#include "combat/Stats.h"

namespace ew {
class CameraShake;
}

namespace game {

class EnemyStats : public Stats, public ew::Receives<msg::TakeDamage> {
  public:
    EnemyType enemyType = EnemyType::Minion;
    int XP_RewardForPlayer = 0;
    float MaxMultiplier = 0;  // from enemyType when created: 0.2, 0.5 or 1.0

    static float MultiplierFor(EnemyType type);

    void awake() override;
    void start() override;
    void AdjustStats(int level) override;
    void TakeDamage(int damage);

    void receive(const msg::TakeDamage& m) override { TakeDamage(m.damage); }

  private:
    void shakeCamera();

    ew::Ref<ew::CameraShake> shake_;
    bool shakeLookedUp_ = false;
};

}  // namespace game

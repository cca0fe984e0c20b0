#pragma once
// The dragon of the top-down part: marks the part, records the level's full health, shows
// hits and death, and stops and restarts the flight along the path.
#include "combat/CombatMessages.h"
#include "game_state/LevelMessages.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew {
class Animator;
class PathFollower;
}  // namespace ew

namespace game {

class PlayerStats;

class TopDownController : public ew::Component,
                          public ew::Receives<msg::UpdateHealth>,
                          public ew::Receives<msg::OnDeath>,
                          public ew::Receives<msg::Revive> {
  public:
    ew::Ref<ew::Animator> Anim;
    ew::Ref<ew::PathFollower> spline;  // taken at start

    void start() override;

    void UpdateHealth(int currentHealth);
    void OnDeath();
    void UpdateHealthBar();
    // Called by the level controller's revive when the top-down part is being played.
    void revive();

    void receive(const msg::UpdateHealth& m) override { UpdateHealth(m.health); }
    void receive(const msg::OnDeath&) override { OnDeath(); }
    void receive(const msg::Revive&) override { revive(); }

  private:
    PlayerStats* stats();
    ew::Ref<PlayerStats> stats_;
};

}  // namespace game

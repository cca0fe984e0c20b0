#pragma once
// An archer standing in the level: alert once the dragon comes within range, turning toward it
// while alert, shooting arrows on a schedule that each alert starts and nothing cancels.
#include "combat/CombatMessages.h"
#include "enemies/EnemyTargeting.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"

namespace ew {
class Animator;
}

namespace game {

class DissolveOnDeath;

class ArcherEnemyController : public ew::Component, public ew::Receives<msg::OnDeath> {
  public:
    static constexpr float kDefaultRange = 10;  // m, replaces a 0 alertRange or dangerZone
    static constexpr float kArrowImpulse = 25;
    static constexpr float kDeadMass = 60;

    static constexpr int kAlertParam = ew::hashName("Alert");
    static constexpr int kShootParam = ew::hashName("Shoot");
    static constexpr int kDiedParam = ew::hashName("Died");

    ew::Ref<ew::Object> target;  // the dragon, with PlayerStats
    bool detect = false;
    float alertRange = 0;  // m
    float dangerZone = 0;  // m, added to alertRange at the first alert
    bool alert = false;
    float firstShootTime = 0;  // s from an alert to the first shot of its schedule
    float ShootInterval = 0;   // s between two shots of one schedule; above 0
    float distance = 0;        // m, latest frame
    ew::Ref<ew::Animator> animator;
    ew::Prefab arrows;
    ew::Ref<ew::Object> ejectionPoint;

    void start() override;
    void update() override;
    void Shoot();
    void OnDeath();

    void receive(const msg::OnDeath&) override { OnDeath(); }

    bool isAlive() const { return alive; }
    float savedRange() const { return saveRange; }

  private:
    float saveRange = 0;
    ew::Ref<DissolveOnDeath> DOD;
    bool alive = true;
    TargetStats targetStats_{TargetStats::Search::OwnObject};
};

}  // namespace game

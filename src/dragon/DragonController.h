#pragma once
// The ground dragon: joystick walk and turn, bite, tail whip and fire breath with a shared
// cool-down, hit reactions at most once a second, death and revive.
#include "combat/CombatMessages.h"
#include "game_state/LevelMessages.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include "platform/anim/AnimatorController.h"

namespace ew {
class Animator;
class Collider;
class InputSystem;
}  // namespace ew

namespace game {

class GameHandler;
class PlayerStats;
class TutorialLink;

struct HitBoxes {
    ew::Ref<ew::Collider> BiteHitbox;
    ew::Ref<ew::Collider> TailHitBox;
    ew::Ref<ew::Collider> fireBreathTrigger;
};

class DragonController : public ew::Component,
                         public ew::Receives<msg::UpdateHealth>,
                         public ew::Receives<msg::OnDeath>,
                         public ew::Receives<msg::Revive> {
  public:
    // Set when an attack animation state ends; taken by the next frame of a controller.
    static inline bool disableHitBox = false;

    ew::Ref<ew::Animator> Anim;  // own object's, taken at start
    float TurnSpeed = 2.0f;      // degrees per frame at full sideways stick
    ew::Ref<ew::Object> FireBreatheParticles;
    HitBoxes HitColliders;
    float coolDownTime = 2.0f;  // s
    bool canAttack = true;
    float verticalAxis = 0;    // smoothed forward stick
    float horizontalAxis = 0;  // sideways stick
    bool restrictY = false;
    float currentY = 0;
    bool react = true;
    bool Tutorial1 = false;
    bool Tutorial2 = false;
    bool Tutorial3 = false;

    void start() override;
    void update() override;

    // Bound to the attack buttons of the ground controls.
    void Bite();
    void TailWhip();
    void fireBreath();

    ew::Routine EnableAttack();
    ew::Routine EnableReaction();
    void UpdateHealth(int health);
    void UpdateHealthBar();
    void OnDeath();
    // Called by the level controller's revive when the ground part is being played.
    void revive();

    void receive(const msg::UpdateHealth& m) override { UpdateHealth(m.health); }
    void receive(const msg::OnDeath&) override { OnDeath(); }
    void receive(const msg::Revive&) override { revive(); }

  private:
    static constexpr int kLocomotionId = ew::hashName("locomotion");
    static constexpr int kSidewayId = ew::hashName("sideway");

    bool isDead();
    bool beginAttack(int attackId);
    void startCoolDown();
    void notifyTutorial(bool& flag);
    void endAttack();
    PlayerStats* stats();

    ew::Ref<PlayerStats> stats_;
    ew::Ref<GameHandler> gameHandler_;
    ew::Ref<TutorialLink> tutorial_;
    ew::InputSystem* input_ = nullptr;
};

}  // namespace game

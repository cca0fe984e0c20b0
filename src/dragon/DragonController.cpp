/*
 * Moves the walking dragon from the stick and runs its three attacks, hit reactions, death and
 * revive. An attack first passes beginAttack, which refuses it during a cool-down or after death
 * and triggers the animation; the attack then opens its own collider, starts the shared cool-down
 * and reports to the tutorial. The collider stays on until DragonAttackBehavior, on leaving the
 * animation state, raises the static disableHitBox, which the next update turns into endAttack.
 * Cool-down and hit box therefore end independently. Health messages redraw the bar from
 * PlayerStats, not from the number they carry.
 */
#include "dragon/DragonController.h"
#include "platform/core/Time.h"

#include <string>
#include "platform/core/Time.h"

#include "combat/PlayerStats.h"
#include "dragon/DragonHealthBar.h"
#include "dragon/TutorialLink.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/services/Log.h"

namespace game {

namespace {
constexpr float kForwardSmoothing = 5.0f;  // per second
constexpr int kBite = 1;
constexpr int kFireBreath = 2;
constexpr int kTailWhip = 3;

void setColliderEnabled(const ew::Ref<ew::Collider>& collider, bool on) {
    if (collider)
        collider->setEnabled(on);
}
}  // namespace

// Looked up on first use, not in start, so callers depend on no order; while nothing is found,
// each call searches again.
PlayerStats* DragonController::stats() {
    if (!stats_)
        stats_ = object().getComponent<PlayerStats>();
    return stats_.get();
}

void DragonController::start() {
    Anim = object().getComponent<ew::Animator>();
    GameConstants::levelPart = 1;
    canAttack = true;
    input_ = ew::InputSystem::of(engine());
    gameHandler_ = GameHandler::instance();
    tutorial_ = TutorialLink::instance();
}

void DragonController::update() {
    // Before the stick's early returns: without a level controller, or behind the result
    // screen, an ended attack must still switch its hit boxes off.
    if (disableHitBox) {
        disableHitBox = false;
        endAttack();
    }

    GameHandler* handler = gameHandler_.get();
    if (handler == nullptr)
        return;
    if (handler->ResultPanel && handler->ResultPanel->activeInHierarchy())
        return;

    const float dt = time().deltaTime();
    const float stickV = input_ != nullptr ? input_->getAxis(ew::Axis::Vertical) : 0.0f;
    const float stickH = input_ != nullptr ? input_->getAxis(ew::Axis::Horizontal) : 0.0f;

    // Closes a share of the gap each frame: at 0.02 s the share is 0.1, so a full push reads 0.1,
    // then 0.19. The clamp keeps a frame longer than 0.2 s from overshooting the stick.
    verticalAxis += (stickV - verticalAxis) * ew::mathf::clamp01(dt * kForwardSmoothing);
    if (Anim)
        Anim->setFloat(kLocomotionId, verticalAxis);

    horizontalAxis = stickH;
    transform().rotate(ew::Vec3::up(), horizontalAxis * TurnSpeed, ew::Space::Self);
    if (Anim)
        Anim->setFloat(kSidewayId, horizontalAxis);

    // Keeps only the yaw; any pitch or roll is cleared here.
    const float turn = transform().localEulerAngles().y;
    transform().setLocalEulerAngles(ew::Vec3{0, turn, 0});

    // Holds the height beginAttack stored for the tail whip until endAttack lets go.
    if (restrictY) {
        ew::Vec3 p = transform().localPosition();
        p.y = currentY;
        transform().setLocalPosition(p);
    }
}

// Closes all three colliders, because disableHitBox does not tell which attack ended.
void DragonController::endAttack() {
    setColliderEnabled(HitColliders.BiteHitbox, false);
    setColliderEnabled(HitColliders.fireBreathTrigger, false);
    setColliderEnabled(HitColliders.TailHitBox, false);
    if (FireBreatheParticles)
        FireBreatheParticles->setActive(false);
    restrictY = false;
}

// Without a PlayerStats the dragon counts as alive.
bool DragonController::isDead() {
    PlayerStats* s = stats();
    return s != nullptr && s->CurrentHealth <= 0;
}

// A refusal changes nothing and returns false; the caller must then leave before it opens a
// collider.
bool DragonController::beginAttack(int attackId) {
    if (!canAttack || isDead())
        return false;
    if (attackId == kTailWhip) {
        restrictY = true;
        currentY = transform().localPosition().y;
    }
    if (Anim) {
        Anim->setTrigger("Attack");
        Anim->setInteger("AttackID", attackId);
    }
    return true;
}

// Counts from the start of the attack, and canAttack is shared, so a bite also blocks tail whip
// and fire breath for coolDownTime.
void DragonController::startCoolDown() {
    canAttack = false;
    startRoutine(EnableAttack());
}

// The flag is set only when an active tutorial took the step, so attacks made without one do not
// use it up.
void DragonController::notifyTutorial(bool& flag) {
    TutorialLink* tutorial = activeTutorial(tutorial_);
    if (tutorial == nullptr || flag)
        return;
    flag = true;
    tutorial->NextTask();
}

void DragonController::Bite() {
    if (!beginAttack(kBite))
        return;
    setColliderEnabled(HitColliders.BiteHitbox, true);
    startCoolDown();
    notifyTutorial(Tutorial1);
}

void DragonController::TailWhip() {
    if (!beginAttack(kTailWhip))
        return;
    setColliderEnabled(HitColliders.TailHitBox, true);
    startCoolDown();
    notifyTutorial(Tutorial2);
}

void DragonController::fireBreath() {
    if (!beginAttack(kFireBreath))
        return;
    setColliderEnabled(HitColliders.fireBreathTrigger, true);
    if (FireBreatheParticles)
        FireBreatheParticles->setActive(true);
    startCoolDown();
    notifyTutorial(Tutorial3);
}

ew::Routine DragonController::EnableAttack() {
    co_await ew::waitGameSeconds(coolDownTime);
    canAttack = true;
}

ew::Routine DragonController::EnableReaction() {
    co_await ew::waitGameSeconds(1.0);
    react = true;
}

// The bar follows each call, the animation only when react is set: hits at 0, 0.4 and 1.2 s play
// it at 0 and 1.2.
void DragonController::UpdateHealth(int /*health*/) {
    UpdateHealthBar();
    if (!react)
        return;
    if (Anim) {
        Anim->setTrigger("React");
        Anim->setInteger("reactionID", 0);
    }
    react = false;
    startRoutine(EnableReaction());
}

void DragonController::UpdateHealthBar() {
    PlayerStats* s = stats();
    const int current = s != nullptr ? s->CurrentHealth : 0;
    ew::Log::debug("current: " + std::to_string(current) +
                   "    Max: " + std::to_string(GameConstants::PlayerMaxHealth));
    if (s != nullptr)
        showDragonHealth(current, GameConstants::PlayerMaxHealth);
}

void DragonController::OnDeath() {
    ew::Log::info("Dragon is dead");
    if (Anim) {
        Anim->setInteger("death", 1);
        Anim->setTrigger("deathTrigger");
    }
}

void DragonController::revive() {
    if (Anim)
        Anim->rebind();
    // The rebind leaves the attack state without telling anyone: end the attack here, or the
    // revived dragon walks about with its hit boxes and flame on.
    endAttack();
    // Health is restored before UpdateHealthBar, which reads CurrentHealth.
    if (PlayerStats* s = stats())
        s->CurrentHealth = GameConstants::PlayerMaxHealth;
    UpdateHealthBar();
}

}  // namespace game

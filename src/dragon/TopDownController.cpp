/*
 * Handles health, death and revive of the top-down dragon, whose travel is left to a PathFollower
 * on the same object. start records the current health as GameConstants::PlayerMaxHealth, which
 * later scales the bar and refills the dragon on revive, so it must run before damage lowers that
 * health.
 */
#include "dragon/TopDownController.h"
#include "platform/core/Time.h"

#include <string>
#include "platform/core/Time.h"

#include "combat/PlayerStats.h"
#include "dragon/DragonHealthBar.h"
#include "game_state/GameConstants.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/motion/PathFollower.h"
#include "platform/services/Log.h"

namespace game {

PlayerStats* TopDownController::stats() {
    if (!stats_)
        stats_ = object().getComponent<PlayerStats>();
    return stats_.get();
}

void TopDownController::start() {
    GameConstants::levelPart = 0;
    // PlayerStats scaled itself when it was created, so this is the level-scaled health.
    if (PlayerStats* s = stats())
        GameConstants::PlayerMaxHealth = s->CurrentHealth;
    spline = object().getComponent<ew::PathFollower>();
}

// Reacts on each call, without the one-second pause DragonController keeps between reactions.
void TopDownController::UpdateHealth(int /*currentHealth*/) {
    UpdateHealthBar();
    if (ew::Animator* anim = Anim.get()) {
        anim->setTrigger("React");
        anim->setInteger("reactionID", 0);
    }
}

void TopDownController::OnDeath() {
    ew::Log::info("Dragon is dead");
    if (ew::Animator* anim = Anim.get()) {
        anim->setInteger("death", 0);
        anim->setTrigger("deathTrigger");
    }
    // Halts the travel along the path; revive resumes it.
    if (spline)
        spline->pause(0);
}

void TopDownController::UpdateHealthBar() {
    ew::Log::debug("Max: " + std::to_string(GameConstants::PlayerMaxHealth));
    if (PlayerStats* s = stats())
        showDragonHealth(s->CurrentHealth, GameConstants::PlayerMaxHealth);
}

void TopDownController::revive() {
    if (Anim)
        Anim->rebind();
    if (spline)
        spline->resume();
    // Comes before UpdateHealthBar, which would otherwise draw the health left at death.
    if (PlayerStats* s = stats())
        s->CurrentHealth = GameConstants::PlayerMaxHealth;
    UpdateHealthBar();
}

}  // namespace game

#include "combat/PlayerStats.h"

#include "combat/HitFrom.h"

#include "game_state/GameConstants.h"
#include "game_state/SoundManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/render/Camera.h"

namespace game {

void PlayerStats::awake() {
    if (XPManagerScript* keeper = XPManagerScript::instance())
        AdjustStats(keeper->CurrentLevel);
}

void PlayerStats::AdjustStats(int level) {
    for (int* value : {&CurrentHealth, &MaxHealth, &DefencePoints, &Attack_Damage}) {
        *value = ScaledStat(*value, level, 0.5f);
    }
    for (int* ability : {&PlayerAbilities.Defence_Ability, &PlayerAbilities.Attack_Ability,
                         &PlayerAbilities.Health_Ability}) {
        *ability = static_cast<int>(static_cast<unsigned>(*ability) +
                                    static_cast<unsigned>(WrappingProduct(*ability, level)));
    }
}

float PlayerStats::hurtPan() {
    // The origin belongs to this hit only.
    const bool known = hasHitFrom_;
    hasHitFrom_ = false;
    const ew::Camera* cam = ew::Camera::main();
    if (!known || cam == nullptr)
        return 0;
    return panToward(transform().position(), hitFrom_, cam->transform().right());
}

void PlayerStats::TakeDamage(int damage) {
    const float pan = hurtPan();
    if (CurrentHealth <= 0 || shielded_)
        return;  // a dead dragon, or one whose level has ended, takes no damage
    CurrentHealth -= damage;
    lastHurtPan_ = pan;
    SoundManager* sounds = SoundManager::instance();
    if (sounds != nullptr)
        SoundManager::PlayOnce(sounds->Misc, sounds->DragonHurt, pan);
    // The receivers see the health as the hit left it, below 0 included.
    ew::sendMessage(object(), msg::UpdateHealth{CurrentHealth});
    if (CurrentHealth > 0)
        return;
    CurrentHealth = 0;
    ew::sendMessage(object(), msg::OnDeath{});
    GameConstants::GameOver = true;
    sounds = SoundManager::instance();  // a receiver may have changed the scene
    if (sounds != nullptr)
        SoundManager::PlayOnce(sounds->Misc, sounds->DragonDeath);
}

}  // namespace game

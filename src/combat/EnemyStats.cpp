/*
 * Scales an enemy's numbers by the player level on creation, then counts CurrentHealth down as
 * hits arrive. awake sets MaxMultiplier before AdjustStats, which multiplies by it. The killing
 * hit runs in order: damage message, camera shake, death message, experience to the keeper, and
 * last the level's update, which therefore comes after the new total is stored.
 */
#include "combat/EnemyStats.h"

#include <string>

#include "game_state/LevelManager.h"
#include "game_state/SavedValues.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/SceneInstance.h"
#include "platform/motion/CameraShake.h"
#include "platform/render/Camera.h"
#include "platform/services/Log.h"

namespace game {

float EnemyStats::MultiplierFor(EnemyType type) {
    switch (type) {
        case EnemyType::Minion:
            return 0.2f;
        case EnemyType::MiniBoss:
            return 0.5f;
        case EnemyType::Boss:
            return 1.0f;
    }
    return 0;
}

void EnemyStats::awake() {
    // A value outside the enum keeps the MaxMultiplier it had; MultiplierFor would give 0.
    switch (enemyType) {
        case EnemyType::Minion:
        case EnemyType::MiniBoss:
        case EnemyType::Boss:
            MaxMultiplier = MultiplierFor(enemyType);
            break;
    }
    if (XPManagerScript* keeper = XPManagerScript::instance())
        AdjustStats(keeper->CurrentLevel);
}

void EnemyStats::start() {
    // Found once; hits only use the cached handle.
    shake_ = ew::SceneInstance<ew::CameraShake>::get();
    shakeLookedUp_ = true;
}

// Works on the current values, so a second call compounds: 100 health at level 5 with 0.2 becomes
// 200, then 400.
void EnemyStats::AdjustStats(int level) {
    for (int* value : {&CurrentHealth, &MaxHealth, &DefencePoints, &Attack_Damage}) {
        *value = ScaledStat(*value, level, MaxMultiplier);
    }
    const int product = WrappingProduct(XP_RewardForPlayer, level);
    // Added as unsigned because signed overflow is undefined. A reward of 50 at level 3 with 0.5
    // grows by 75 to 125.
    XP_RewardForPlayer = static_cast<int>(
        static_cast<unsigned>(XP_RewardForPlayer) +
        static_cast<unsigned>(TruncateToInt(MaxMultiplier * static_cast<float>(product))));
}

void EnemyStats::shakeCamera() {
    if (!shakeLookedUp_) {  // hit before its first frame
        shake_ = ew::SceneInstance<ew::CameraShake>::get();
        shakeLookedUp_ = true;
    }
    // The shake of the camera the player looks through; the two parts of a level each have
    // their own camera.
    ew::CameraShake* shake = nullptr;
    if (ew::Camera* cam = ew::Camera::main())
        shake = cam->object().getComponent<ew::CameraShake>();
    // Falls back to the cached shaker when the main camera has none or its own is inactive.
    if (shake == nullptr || !shake->isActiveAndEnabled())
        shake = shake_.get();
    if (shake == nullptr)
        return;
    ew::Log::debug("name: " + shake->object().name());
    shake->shake();
}

void EnemyStats::TakeDamage(int damage) {
    // Hits after death end here, so the reward is paid once.
    if (CurrentHealth <= 0)
        return;
    CurrentHealth -= damage;
    // Sent before the cut to 0, so receivers can see a negative value: 5 health and a hit of 8
    // send -3.
    ew::sendMessage(object(), msg::onReceiveDamage{CurrentHealth});
    shakeCamera();
    if (CurrentHealth > 0)
        return;
    CurrentHealth = 0;
    ew::sendMessage(object(), msg::OnDeath{});
    if (XPManagerScript* keeper = XPManagerScript::instance()) {
        keeper->currentXP = SavedValues::add(keeper->currentXP, XP_RewardForPlayer);
    }
    if (LevelManager* level = LevelManager::instance())
        level->UpdateXP();
}

}  // namespace game

/*
 * Resizes the level display's health bar for both dragon controllers.
 */
#include "dragon/DragonHealthBar.h"

#include "game_state/LevelManager.h"
#include "platform/ui/Graphic.h"

namespace game {

void showDragonHealth(int health, int maxHealth) {
    LevelManager* level = LevelManager::instance();
    if (level == nullptr || !level->HealthBar)
        return;
    ew::Transform& bar = level->HealthBar->transform();
    // Starts from the present scale so y and z survive; 30 of 120 gives x = 0.25.
    ew::Vec3 scale = bar.localScale();
    scale.x = healthBarFraction(health, maxHealth);
    bar.setLocalScale(scale);
}

}  // namespace game

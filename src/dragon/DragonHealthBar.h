#pragma once
// The health bar that both dragons scale: x = health over the level's full health.

namespace game {

// In 0..1 whatever the numbers: overkill and revives never push the bar outside its frame.
inline float healthBarFraction(int health, int maxHealth) {
    if (maxHealth <= 0)
        return 0.0f;
    const float f = static_cast<float>(health) / static_cast<float>(maxHealth);
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Sets the x scale of the level display's health bar; does nothing without a level controller
// or a bar.
void showDragonHealth(int health, int maxHealth);

}  // namespace game

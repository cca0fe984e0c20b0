/*
 * Takes the starting health as the maximum and looks up the outline beside it.
 */
#include "enemies/EnemyHealthScript.h"

#include "enemies/OutlineOnHit.h"

namespace game {

void EnemyHealthScript::start() {
    maxHealth = currentHealth;
    outline_ = object().getComponent<OutlineOnHit>();
}

}  // namespace game

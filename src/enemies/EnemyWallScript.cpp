/*
 * Stages a wall's death as explosion, flying parts, dissolve and sound.
 */
#include "enemies/EnemyWallScript.h"

namespace game {

void EnemyWallScript::OnDeath() {
    showExplosion();
    pushLooseParts(kDeathPush);
    startDissolve();
    playOnMisc(DeathSound::BuildingDestruction);
}

}  // namespace game

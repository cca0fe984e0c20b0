/*
 * Turns the player's entry during the ground part into the GameOver signal, and notes the zone so
 * that a revive can move the dragon out.
 */
#include "game_state/GameOverTrigger.h"

#include "game_state/GameConstants.h"
#include "game_state/LevelManager.h"
#include "platform/physics/Collider.h"

namespace game {

void GameOverTrigger::onTriggerEnter(ew::Collider& other) {
    if (!other.object().compareTag("Player"))
        return;
    if (GameConstants::levelPart != 1)
        return;
    GameConstants::GameOver = true;
    if (LevelManager* level = LevelManager::instance())
        level->MarkGameOverZoneFailure();
}

}  // namespace game

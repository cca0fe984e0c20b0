/*
 * Repeats the initial values from the header, so the two must change together.
 */
#include "game_state/GameConstants.h"

namespace game {

void GameConstants::reset() {
    levelIndex = 0;
    LevelComplete = false;
    GameOver = false;
    levelPart = 0;
    Count = 0;
    PlayerMaxHealth = 100;
    MenuPanelNo = 0;
}

}  // namespace game

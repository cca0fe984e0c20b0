/*
 * Sets the zero-based level index and the one-based player level together, so that picking level 3
 * stores 2 and 3 respectively.
 */
#include "scenes/LevelPick.h"

#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"

namespace game {

void pickLevel(ew::Engine& engine, int level) {
    GameConstants::levelIndex = level - 1;
    XPManagerScript* keeper = XPManagerScript::instance();
    if (keeper == nullptr)
        keeper = &engine.createObject("XPManager").addComponent<XPManagerScript>();
    keeper->CurrentLevel = level;
}

}  // namespace game

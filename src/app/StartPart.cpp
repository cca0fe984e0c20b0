/*
 * Moves a level scene to its ground part through the level manager's ChangeMode, or logs a warning
 * when the scene has no manager.
 */
#include "app/StartPart.h"

#include "game_state/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"

namespace app {

bool jumpToGroundPart(ew::Engine& engine) {
    auto* level = engine.findFirst<game::LevelManager>();
    if (level == nullptr) {
        ew::Log::warning("--start-part ground: this scene has no ground part");
        return false;
    }
    level->ChangeMode();
    return true;
}

}  // namespace app

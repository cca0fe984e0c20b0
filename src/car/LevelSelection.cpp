/*
 * Hands the picked level to the driving scene through the static GameConstantLocal::Level, which
 * GamePlay::start() reads.
 */
#include "car/LevelSelection.h"

#include "car/GameConstantLocal.h"
#include "game_state/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace game {

void LevelSelection::start() {
    LevelSelected = 0;
    const int done = ew::settings().getInt(GameConstantLocal::LevelCompleted, 0);
    if (done > 4)
        return;
    // With 2 levels completed, markers 0 and 1 are hidden. The second bound covers a shorter
    // marker list.
    for (int i = 0; i < done && i < static_cast<int>(LevelComplete.size()); ++i) {
        if (ew::ui::Image* img = LevelComplete[static_cast<std::size_t>(i)].get())
            img->object().setActive(false);
    }
}

void LevelSelection::Select() {
    if (LevelSelected == 0)
        return;
    // Must be set before the driving scene starts.
    GameConstantLocal::Level = LevelSelected;
    Component::engine().scenes().loadScene(scene_names::kDriving);
}

}  // namespace game

#include "scenes/SceneRegistry.h"

#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"

namespace game {

namespace {

// Every scene that starts a play holds a keeper; the first one made in a run survives.
void addKeeper(ew::Engine& engine) {
    engine.createObject("XPManager").addComponent<XPManagerScript>();
}

}  // namespace

void registerGameScenes(ew::Engine& engine) {
    for (const auto& entry : scene_names::kBuildOrder) {
        engine.scenes().registerScene(entry.name, entry.buildIndex,
                                      [](ew::Engine& e) { addKeeper(e); });
    }
}

}  // namespace game

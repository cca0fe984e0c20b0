/*
 * Connects the game to the engine: it registers the scene builders by name and index, adds the
 * systems a run needs, and loads shared assets ahead of time. Registration stores functions and
 * builds no scene itself. The sprites are handed to the atlas from both start-up paths, so each
 * works without the other having run.
 */
#include "scenes/SceneRegistry.h"

#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/EventSystem.h"
#include "scenes/AudioSettings.h"
#include "scenes/DragonTestScene.h"
#include "scenes/DrivingScene.h"
#include "scenes/GameClips.h"
#include "scenes/GameSprites.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuScenes.h"
#include "scenes/TutorialScene.h"

namespace game {

namespace {

// Every scene that starts a play holds a keeper; the first one made in a run survives.
void addKeeper(ew::Engine& engine) {
    engine.createObject("XPManager").addComponent<XPManagerScript>();
}

}  // namespace

void registerGameScenes(ew::Engine& engine) {
    // Gives each entry of the build order a builder that makes just the keeper; scenes with a
    // builder of their own are registered after this loop.
    for (const auto& entry : scene_names::kBuildOrder) {
        engine.scenes().registerScene(entry.name, entry.buildIndex,
                                      [](ew::Engine& e) { addKeeper(e); });
    }
    engine.scenes().registerScene(scene_names::kStartup, 0, buildStartupScene);
    engine.scenes().registerScene(scene_names::kMainMenu, 1, buildMainMenuScene);
    engine.scenes().registerScene(scene_names::kTutorial, 2, buildTutorialScene);
    engine.scenes().registerScene(scene_names::kLevels, 3, buildLevelScene);
    engine.scenes().registerScene(scene_names::kDragonTest, 4, buildDragonTestScene);
    engine.scenes().registerScene(scene_names::kDriving, 5, buildDrivingScene);
    engine.scenes().registerScene(scene_names::kDrivingSelection, 6, buildCarLevelSelection);
}

void addGameSystems(ew::Engine& engine, bool withAudioDevice) {
    engine.addSystem<ew::InputSystem>();
    engine.addSystem<ew::ui::EventSystem>(engine);
    engine.addSystem<ew::PhysicsWorld>();
    auto& mixer = engine.addSystem<ew::AudioMixer>(withAudioDevice ? ew::AudioMixer::Mode::Device
                                                                   : ew::AudioMixer::Mode::Silent);
    // Needs the mixer created just above, and applies the audio settings in the silent mode as
    // well.
    audio_settings::apply(mixer);
    ew::SpriteAtlas::addSprites(gameSprites());  // before a renderer draws the first frame
}

std::jthread prepareAssetsInBackground() {
    ew::SpriteAtlas::addSprites(gameSprites());  // before the atlas is made
    // The results are dropped because the calls are made to get the shared atlas and clips built.
    // The lambda captures nothing, so it can outlive this function. It takes no stop token either:
    // a caller that drops the handle at once waits for the whole load.
    return std::jthread([] {
        (void)ew::SpriteAtlas::builtin();
        (void)GameClips::get();
    });
}

}  // namespace game

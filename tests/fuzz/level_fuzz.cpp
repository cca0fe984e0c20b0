// Level files: the checker first, and every level it accepts built into the level scene and
// played for a few frames in both parts, as the game does with a level file a modder edited.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "app/StartPart.h"
#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/DataReader.h"
#include "scenes/LevelData.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"

namespace fs = std::filesystem;

namespace {

fs::path levelsDir() {
    return ew::fuzz::scratchDir() / "levels";
}

}  // namespace

// The scene holds all five levels; the four that are not the input are kept small, so each
// run spends its time on the input.
constexpr const char* kSmallLevel = R"({
  "name": "Small",
  "terrain": {"seed": 3, "width": 200, "length": 300},
  "flight": {"speed": 9, "path": [[0, 30, -100], [0, 30, 0], [10, 30, 100]]},
  "modeChange": {"center": [10, 30, 100], "size": [20, 20, 10]},
  "ground": {"start": [0, 80], "gem": [0, 120],
             "gameOverZones": [{"center": [0, -5, 140], "size": [200, 4, 10]}]},
  "enemies": [{"kind": "archer", "position": [5, -20]}]
})";

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ew::Log::setStderrEnabled(false);
    fs::create_directories(levelsDir());
    for (int i = 2; i <= 5; ++i) {
        std::ofstream(levelsDir() / ("level" + std::to_string(i) + ".json")) << kSmallLevel;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = levelsDir() / "level1.json";
    ew::fuzz::writeFile(file, data, size);
    try {
        game::loadLevelData(file.string());
    } catch (const game::DataError&) {
        return 0;  // refused with a message: what the checker is for
    }
    game::setLevelFolder(levelsDir().string());
    game::GameConstants::reset();
    ew::ScopedSettings settings;
    try {
        ew::Engine engine;
        game::addGameSystems(engine, false);
        game::registerGameScenes(engine);
        engine.createObject("XPManager").addComponent<game::XPManagerScript>().CurrentLevel = 1;
        engine.scenes().loadSceneNow("GamePlayTPS");
        for (int frame = 0; frame < 4; ++frame) {
            engine.frame(1.0f / 60);
            if (frame == 1)
                app::jumpToGroundPart(engine);
        }
    } catch (const game::DataError&) {
        // A scene-build error names the file and entry; the game exits with it.
    }
    return 0;
}

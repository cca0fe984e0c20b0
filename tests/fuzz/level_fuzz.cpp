// Level files: the checker first, and every level it accepts built into the level scene and
// played for a few frames in both parts, as the game does with a level file a modder edited.
#include <cstdint>
#include <filesystem>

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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ew::Log::setStderrEnabled(false);
    fs::create_directories(levelsDir());
    // The input is level 1; the other four are the shipped ones.
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "level" + std::to_string(i) + ".json";
        fs::copy_file(fs::path(game::defaultLevelFolder()) / name, levelsDir() / name,
                      fs::copy_options::overwrite_existing);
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

#include "app/App.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "game_state/GameConstants.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/services/AppInfo.h"
#include "platform/services/Log.h"
#include "platform/services/WebOpener.h"
#include "platform/store/SettingsStore.h"
#include "scenes/SceneRegistry.h"

namespace app {

namespace {

std::string startScene(const Options& o) {
    if (!o.scene.empty())
        return o.scene;
    return o.level > 0 ? game::scene_names::kLevels : game::scene_names::kStartup;
}

// What the main menu does when a level is picked: a keeper that survives the load carries
// the player level into the level scene, whose stats scale by it when they are created.
void pickLevel(ew::Engine& engine, int level) {
    game::GameConstants::levelIndex = level - 1;
    ew::Object& keeperObject = engine.createObject("XPManager");
    auto& keeper = keeperObject.addComponent<game::XPManagerScript>();
    keeper.CurrentLevel = level;
}

}  // namespace

int run(const Options& o) {
    ew::Log::setMinLevel(o.logLevel);
    if (!o.headless) {
        std::fprintf(stderr,
                     "emberwing: the window is not built yet; run with --headless (see --help)\n");
        return 2;
    }
    ew::WebOpener::setRecordOnly(o.headless);
    if (!o.dataDir.empty())
        ew::AppInfo::setDataDirectory(o.dataDir);
    const std::filesystem::path dataDir = ew::AppInfo::dataDirectory();
    if (!ew::AppInfo::ensureDataDirectory()) {
        std::fprintf(stderr, "emberwing: cannot use the data folder %s\n", dataDir.c_str());
        return 1;
    }
    ew::Log::openFile(dataDir / "emberwing.log");
    std::unique_ptr<ew::SettingsStore> store = ew::SettingsStore::open(dataDir);
    ew::setSettings(store.get());

    int code = 0;
    {
        ew::Engine engine;
        game::registerGameScenes(engine);
        const std::string scene = startScene(o);
        if (!engine.scenes().hasScene(scene)) {
            std::fprintf(stderr, "emberwing: unknown scene '%s'\n", scene.c_str());
            code = 2;
        } else {
            if (o.level > 0)
                pickLevel(engine, o.level);
            engine.scenes().loadSceneNow(scene);
            long frame = 0;
            while (!engine.quitRequested()) {
                if (o.frames && frame >= *o.frames)
                    break;
                if (o.seconds && engine.time().unscaledTime + 1e-9 >= *o.seconds)
                    break;
                engine.frame(o.dt);
                ++frame;
            }
        }
    }
    ew::setSettings(nullptr);
    store.reset();
    ew::Log::closeFile();
    return code;
}

}  // namespace app

// --input scripts: the loader, then every event it accepts fed to a running engine.
#include <cstdint>

#include "FuzzSupport.h"
#include "app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "scenes/DataReader.h"
#include "scenes/SceneRegistry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ew::Log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = ew::fuzz::scratchDir() / "input.json";
    ew::fuzz::writeFile(file, data, size);
    std::vector<app::ScriptEvent> events;
    try {
        events = app::loadInputScript(file.string());
    } catch (const game::DataError&) {
        // Refusing a bad script is a normal result; an exception of another type is not caught and
        // ends the run.
        return 0;
    }
    ew::ScopedSettings settings;
    ew::Engine engine;
    game::addGameSystems(engine, false);
    app::InputScriptPlayer player(std::move(events));
    std::string error;
    // Eight passes at most: t runs 0, 0.5 up to 3.0, and the last pass feeds 1e7 in place of 3.5,
    // so events stamped far ahead come up without running the frames between.
    for (double t = 0; t < 4 && !player.done(); t += 0.5) {
        if (!player.feed(engine, t < 3.5 ? t : 1e7, error))
            break;
        engine.frame(1.0f / 60);
    }
    return 0;
}

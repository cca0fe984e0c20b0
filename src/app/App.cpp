/*
 * Runs the game once, from parsed options to an exit code. It first reads and checks what the
 * options name, such as a replay, an input script, an ads file and the level data, and only then
 * opens the window and the settings, builds the engine with its systems and loads the first scene.
 * A frame loop then feeds input, steps the engine and watches for the end. Recording and replay
 * share that loop: one stores each frame's step, the other supplies it, and a summary of the play
 * lets a replay be compared with its recording. The code is 2 for input that cannot be used and 1
 * for other failures, bad level data included.
 */
#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "ads/AdsManagerWrapper.h"
#include "ads/RemoteValues.h"
#include "app/Autoplay.h"
#include "app/CarAutoplay.h"
#include "app/GamepadRelay.h"
#include "app/InputScript.h"
#include "app/MenuBot.h"
#include "app/Recording.h"
#include "app/RunTrace.h"
#include "app/StartPart.h"
#include "car/GameConstantLocal.h"
#include "game_state/GameConstants.h"
#include "game_state/SceneNames.h"
#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedAdOverlay.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/Engine.h"
#include "platform/remote/RemoteConfigSystem.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowEvents.h"
#include "platform/services/AppInfo.h"
#include "platform/services/Log.h"
#include "platform/services/WebOpener.h"
#include "platform/store/SettingsStore.h"
#include "scenes/AdsObjects.h"
#include "scenes/DataReader.h"
#include "scenes/LevelPick.h"
#include "scenes/LevelScene.h"
#include "scenes/SaveNotice.h"
#include "scenes/SceneRegistry.h"

namespace app {

namespace {

// Counted from 1 and used when no positive frame is given.
constexpr long kDefaultScreenshotFrame = 60;

// A named scene wins over a level: with both given the run starts in that scene, and the level
// only decides which one is picked there.
std::string startScene(const Options& o) {
    if (!o.scene.empty())
        return o.scene;
    // A picked level goes straight into the levels; a plain run starts where every launch
    // starts, at build index 0.
    if (o.level > 0)
        return game::scene_names::kLevels;
    return game::scene_names::kStartup;
}

// A run that starts past the start-up scene gets the surviving objects that scene would have
// made, initialized as it would have done it.
void startAdsAndRemoteValues(ew::Engine& engine) {
    game::AdsManagerWrapper& ads = game::buildAdsManager(engine);
    // The consent comes from the saved settings, so these must be installed first; with no answer
    // saved, the 0 counts as not agreed.
    ads.initialize(ew::settings().getInt("userConsent", 0) != 0);
    game::buildRemoteValues(engine).iniliaze();
}

// What one run of the loop works with. Parts the run does not need stay null, and at most one of
// menuBot, bot and carBot is set. The raw pointers refer to systems added to the engine, so a
// Session must not be used after the engine is gone.
struct Session {
    const Options& o;
    ew::Engine& engine;
    ew::GLRenderer* renderer = nullptr;
    std::unique_ptr<InputScriptPlayer> script;
    std::unique_ptr<Autoplay> bot;
    std::unique_ptr<MenuBot> menuBot;     // the bot through the menus: --autoplay without --level
    std::unique_ptr<GamepadRelay> pad;    // in the window: the game pad as fingers and buttons
    std::unique_ptr<CarAutoplay> carBot;  // the bot of the driving scene
    std::unique_ptr<Autoplay> watch;      // --record, --replay: the summary, watching only
    Recorder* recorder = nullptr;
    Replayer* replayer = nullptr;
};

// Runs frames until the limit, a quit, or a failure; returns the exit code.
int loop(Session& s) {
    const Options& o = s.o;
    ew::Engine& engine = s.engine;
    // With a fixed step each frame gets o.dt however long it really took; otherwise the steady
    // clock is read. A replay overrides both.
    const bool fixedStep = o.headless || o.dtGiven;
    const long screenshotFrame = o.atFrame > 0 ? o.atFrame : kDefaultScreenshotFrame;
    auto last = std::chrono::steady_clock::now();
    long frame = 0;
    std::string error;
    while (!engine.quitRequested()) {
        // The limits are tested before a frame runs, so a limit of 0 frames runs none.
        if (o.frames && frame >= *o.frames)
            break;
        // The time is a sum of many steps and can end a hair below the limit. The slack lets
        // 1.9999999999 count as 2, where a plain comparison would run one frame more.
        if (o.seconds && engine.time().unscaledTime + 1e-9 >= *o.seconds)
            break;
        // All input is handed over before engine.frame, so that it is there for the frame about to
        // run.
        if (s.script && !s.script->feed(engine, engine.time().unscaledTime, error)) {
            std::fprintf(stderr, "emberwing: %s\n", error.c_str());
            return 2;
        }
        if (s.pad)
            s.pad->beforeFrame(engine);
        if (s.watch)
            s.watch->beforeFrame(engine);
        // A bot that has finished ends the run here, before another frame is stepped; that counts
        // as success.
        if (s.menuBot) {
            s.menuBot->beforeFrame(engine);
            if (s.menuBot->finished())
                break;
        }
        if (s.bot) {
            s.bot->beforeFrame(engine);
            if (s.bot->finished())
                break;
        }
        if (s.carBot) {
            s.carBot->beforeFrame(engine);
            if (s.carBot->finished())
                break;
        }
        float dt = o.dt;
        if (s.replayer != nullptr) {
            // The step recorded for this very frame. run sets the frame limit to the number of
            // steps, so with 300 steps the index goes from 0 to 299 and never past the end.
            dt = s.replayer->step(frame);
        } else if (!fixedStep) {
            const auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            // Moved on even when the step is cut below, so lost time is not caught up later: after
            // a stall of 2.5 s the game advances 0.1 s and goes on from there.
            last = now;
            if (dt > 0.1f)
                dt = 0.1f;  // a stall never turns into a leap
        }
        // frame counts finished frames, so the one about to run has number frame + 1; the default
        // of 60 is met when frame is 59. The request has to come before engine.frame, which does
        // the drawing.
        const bool shoot =
            s.renderer != nullptr && !o.screenshot.empty() && frame + 1 == screenshotFrame;
        if (shoot)
            s.renderer->requestScreenshot(o.screenshot);
        engine.frame(dt);
        // Gets the step really used, after the cut, because a replay has to repeat exactly that
        // one.
        if (s.recorder != nullptr)
            s.recorder->afterFrame(engine, dt);
        ++frame;
        if (frame == 1 && o.startPart == StartPart::Ground)
            jumpToGroundPart(engine);
        // A screenshot ends the run at once, whatever limits or bots are left.
        if (shoot) {
            if (!s.renderer->lastScreenshotOk()) {
                std::fprintf(stderr, "emberwing: could not write the screenshot %s\n",
                             o.screenshot.c_str());
                return 1;
            }
            return 0;
        }
    }
    // A quit, a reached limit and a finished bot all count as success.
    return 0;
}

// Saves the recording, or checks the replay against it; returns the exit code.
int finishRecordOrReplay(Session& s, int code) {
    // Needs s.watch, which run creates whenever there is a recorder or a replayer.
    const std::string summary = s.watch->summary().toJson();
    if (s.recorder != nullptr) {
        s.recorder->recording().summaryJson = summary;
        if (!saveRecording(s.recorder->recording(), s.o.recordFile)) {
            std::fprintf(stderr, "emberwing: cannot write the recording %s\n",
                         s.o.recordFile.c_str());
            // An earlier failure keeps its own code; only a run that went well so far turns into
            // 1.
            return code != 0 ? code : 1;
        }
    }
    if (s.replayer == nullptr)
        return code;
    std::printf("%s\n", summary.c_str());
    std::fflush(stdout);
    const std::string& recorded = s.replayer->recording().summaryJson;
    // Compared as parsed values, so spacing and the order of keys do not matter. The false makes
    // unreadable text give a discarded value instead of an exception. There is no comparison after
    // a failed run or when the recording holds no summary.
    if (code == 0 && !recorded.empty() &&
        nlohmann::json::parse(recorded, nullptr, false) != nlohmann::json::parse(summary)) {
        std::fprintf(stderr,
                     "emberwing: the replay of %s ended otherwise than the recorded run: "
                     "recorded %s, replayed %s\n",
                     s.o.replayFile.c_str(), recorded.c_str(), summary.c_str());
        return 1;
    }
    return code;
}

}  // namespace

int run(const Options& options) {
    // A copy, because a replay replaces the level, scene, start part and frame limit below.
    Options o = options;
    ew::Log::setMinLevel(o.logLevel);
    // A replay plays what its recording says, as the recorded run was started.
    std::optional<Recording> replay;
    if (!o.replayFile.empty()) {
        try {
            replay = loadRecording(o.replayFile);
        } catch (const game::DataError& e) {
            std::fprintf(stderr, "emberwing: %s\n", e.what());
            return 2;
        }
        o.level = replay->level;
        o.scene = replay->scene;
        o.startPart = replay->startPart;
        // Ends the loop right after the last recorded step.
        o.frames = static_cast<long>(replay->steps.size());
    }
    ew::WebOpener::setRecordOnly(o.headless);
    // Only a window brings a renderer, and the loop takes no picture without one, so the option
    // would be ignored without a word.
    if (o.headless && !o.screenshot.empty()) {
        std::fprintf(stderr, "emberwing: --screenshot needs the window; drop --headless\n");
        return 2;
    }
    // Must come before dataDirectory() is read: the log, the settings and the remote cache are all
    // placed in the folder it returns.
    if (!o.dataDir.empty())
        ew::AppInfo::setDataDirectory(o.dataDir);
    const std::filesystem::path dataDir = ew::AppInfo::dataDirectory();
    if (!ew::AppInfo::ensureDataDirectory()) {
        std::fprintf(stderr, "emberwing: cannot use the data folder %s\n", dataDir.c_str());
        return 1;
    }
    ew::Log::openFile(dataDir / "emberwing.log");

    std::unique_ptr<InputScriptPlayer> script;
    if (!o.inputFile.empty()) {
        try {
            script = std::make_unique<InputScriptPlayer>(loadInputScript(o.inputFile));
        } catch (const game::DataError& e) {
            std::fprintf(stderr, "emberwing: %s\n", e.what());
            return 2;
        }
    }
    // The game only ever shows simulated ads: no ad network is reached.
    ew::ads::SimConfig adsConfig;
    if (!o.adsSimFile.empty()) {
        try {
            adsConfig = ew::ads::loadSimConfig(o.adsSimFile);
        } catch (const ew::ads::SimConfigError& e) {
            std::fprintf(stderr, "emberwing: --ads-sim: %s\n", e.what());
            return 2;
        }
    }
    // A viewer set in the ads file wins. Otherwise it depends on whether there is a window in
    // which a player could answer an ad.
    if (!adsConfig.viewerGiven)
        adsConfig.viewer =
            o.headless ? ew::ads::SimConfig::Viewer::Watch : ew::ads::SimConfig::Viewer::Player;
    auto ads = std::make_unique<ew::ads::SimulatedAds>(adsConfig);
    if (!o.adsTraceFile.empty() && !ads->openTrace(o.adsTraceFile)) {
        std::fprintf(stderr, "emberwing: cannot write the ads trace %s\n", o.adsTraceFile.c_str());
        return 1;
    }
    std::string levelsHash;
    try {
        // Called only for its effect: bad level data is reported here, before a window opens. The
        // hash is worked out only for runs that record or replay.
        game::levelCatalog();
        if (replay || !o.recordFile.empty())
            levelsHash = levelDataHash(game::defaultLevelFolder());
    } catch (const game::DataError& e) {
        std::fprintf(stderr, "emberwing: bad level data: %s\n", e.what());
        return 1;
    }
    // The same inputs lead to another play on changed levels, so such a replay is refused instead
    // of ending in a puzzling difference.
    if (replay && replay->levelsHash != levelsHash) {
        std::fprintf(stderr,
                     "emberwing: %s: recorded with other level data (levels_hash %s, these "
                     "levels %s); its inputs would not give the same play\n",
                     o.replayFile.c_str(), replay->levelsHash.c_str(), levelsHash.c_str());
        return 2;
    }

    // A jthread joins when it is destroyed, so each way out of this function, also a window that
    // fails to open, waits for the preparation to end. A headless run leaves it empty.
    std::jthread preparing;
    if (!o.headless) {
        ew::Window::prepareDriver();  // writes the environment: before the thread below
        preparing = game::prepareAssetsInBackground();
    }
    std::unique_ptr<ew::Window> window;
    if (!o.headless) {
        std::string why;
        window = ew::Window::open({}, &why);
        if (!window) {
            std::fprintf(stderr, "emberwing: cannot open a window (%s); try --headless\n",
                         why.c_str());
            return 1;
        }
    }

    // The order of these two matters: the scoped clock refers to the fixed one and, declared
    // later, is destroyed first. Both last until run returns.
    std::optional<ew::ManualClock> fixedClock;
    std::optional<ew::ScopedClock> scopedClock;
    if (o.localTime) {
        fixedClock.emplace(*o.localTime);
        scopedClock.emplace(*fixedClock);
    }

    // A replay starts from default saved settings and leaves the player's own untouched.
    std::unique_ptr<ew::SettingsStore> store =
        replay ? ew::SettingsStore::openInMemory() : ew::SettingsStore::open(dataDir);
    // Taken before the engine exists, so the recording holds the settings the run started from and
    // not those it changed.
    std::vector<SavedSetting> startSettings;
    if (replay)
        restoreSettings(replay->settings, *store);
    else if (!o.recordFile.empty())
        startSettings = snapshotSettings(*store);
    ew::setSettings(store.get());
    int code = 0;
    {
        // The block makes the engine and its systems go away before the settings, the store and
        // the window they use.
        ew::Engine engine;
        if (window)
            engine.addSystem<ew::WindowEvents>(*window);
        // Where the window's events would arrive: first.
        Replayer* replayer = replay ? &engine.addSystem<Replayer>(std::move(*replay)) : nullptr;
        // From here on the contents of replay have been moved into the Replayer, so the code below
        // asks replayer instead.
        game::addGameSystems(engine, window != nullptr);
        // Taken before the pointer is moved away: the object itself stays where it is, now owned
        // by the system, and the overlay below still needs it.
        ew::ads::SimulatedAds& simulatedAds = *ads;
        engine.addSystem<ew::ads::AdsSystem>(engine, std::move(ads));
        ew::remote::Options remote;
        remote.url = o.remoteConfigUrl;
        remote.cacheFile = dataDir / "remote_config.json";
        engine.addSystem<ew::remote::RemoteConfigSystem>(engine, std::move(remote));
        ew::GLRenderer* renderer = window ? &engine.addSystem<ew::GLRenderer>(*window) : nullptr;
        game::registerGameScenes(engine);
        RunTrace* trace = o.traceFile.empty() ? nullptr : &engine.addSystem<RunTrace>(o.traceFile);
        if (trace != nullptr)
            trace->watchDrawing(renderer);
        // From here on a failure sets code instead of returning, so that the clean-up after the
        // block still runs.
        const std::string scene = startScene(o);
        if (trace != nullptr && !trace->ok()) {
            std::fprintf(stderr, "emberwing: cannot write the trace %s\n", o.traceFile.c_str());
            code = 1;
        } else if (!engine.scenes().hasScene(scene)) {
            std::fprintf(stderr, "emberwing: unknown scene '%s'\n", scene.c_str());
            code = 2;
        } else {
            // The menus pick the level themselves.
            if (o.level > 0 ||
                (scene != game::scene_names::kStartup && scene != game::scene_names::kMainMenu)) {
                // A scene started without a level gets level 1.
                game::pickLevel(engine, o.level > 0 ? o.level : 1);
            }
            ew::ads::installAdOverlay(engine, simulatedAds);
            if (scene != game::scene_names::kStartup)
                startAdsAndRemoteValues(engine);
            // Set before the scene is loaded, since the scene is built during the load. Level 7
            // gives 7, the driving scene alone gives 1.
            if (o.level > 0 || scene == game::scene_names::kDriving)
                game::GameConstantLocal::Level = o.level > 0 ? o.level : 1;
            if (window)
                game::buildSaveNotice(engine);
            Session session{o, engine, renderer, std::move(script), nullptr};
            if (window)
                session.pad = std::make_unique<GamepadRelay>();
            session.replayer = replayer;
            // The header holds what a replay needs to start alike; the recorder adds the steps
            // frame by frame, and the summary follows after the loop.
            if (!o.recordFile.empty()) {
                Recording header;
                header.level = o.level;
                header.scene = scene;
                header.startPart = o.startPart;
                header.levelsHash = levelsHash;
                header.settings = std::move(startSettings);
                session.recorder = &engine.addSystem<Recorder>(std::move(header));
            }
            if (replayer != nullptr || session.recorder != nullptr) {
                // The loop never asks this one whether it has finished, so it cannot end the run.
                session.watch = std::make_unique<Autoplay>(o.level > 0 ? o.level : 1,
                                                           AutoplaySettings{false, 1e12, 1e12});
            }
            // Scenes are built from data at any load, the first one or a restart.
            try {
                engine.scenes().loadSceneNow(scene);
                // The driving scene has its own bot, with or without a level. Elsewhere autoplay
                // alone goes through the menus, while a level or a named scene gets the level bot:
                // level 4 plays 4, a scene without a level plays 1.
                const bool driving = scene == game::scene_names::kDriving;
                if (o.autoplay && driving)
                    session.carBot = std::make_unique<CarAutoplay>(o.level > 0 ? o.level : 1);
                else if (o.autoplay && o.level == 0 && o.scene.empty())
                    session.menuBot = std::make_unique<MenuBot>();
                else if (o.autoplay)
                    session.bot = std::make_unique<Autoplay>(o.level > 0 ? o.level : 1);
                code = loop(session);
            } catch (const game::DataError& e) {
                std::fprintf(stderr, "emberwing: bad level data: %s\n", e.what());
                code = 1;
            }
            // Runs after bad level data too, but a code that is already set is kept.
            if (trace != nullptr && !trace->finish() && code == 0) {
                std::fprintf(stderr, "emberwing: cannot write the trace %s\n", o.traceFile.c_str());
                code = 1;
            }
            // Summaries go to standard output and messages to standard error, so a caller can read
            // the result by itself.
            if (session.menuBot) {
                std::printf("%s\n", session.menuBot->summary().toJson().c_str());
                std::fflush(stdout);
            }
            if (session.bot) {
                // The summary goes out even when a frame or time limit ended the run first.
                std::printf("%s\n", session.bot->summary().toJson().c_str());
                std::fflush(stdout);
            }
            if (session.carBot) {
                std::printf("%s\n", session.carBot->summary().toJson().c_str());
                std::fflush(stdout);
            }
            if (session.watch) {
                session.watch->beforeFrame(engine);  // the state the last frame left
                code = finishRecordOrReplay(session, code);
            }
        }
    }
    // The global pointer is cleared before the store it points to is destroyed. The log closes
    // last, so the steps before it can still write to it.
    ew::setSettings(nullptr);
    store.reset();
    window.reset();
    ew::Log::closeFile();
    return code;
}

}  // namespace app

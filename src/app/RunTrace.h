#pragma once
// A diagnostic record of a run, for tests that drive the real executable from outside (real
// window events) and need to see what the game made of them. Writes one JSON line per notable
// event and a closing summary line:
//
//   {"frame":12,"time":0.2,"event":"scene","name":"GamePlayTPS"}
//   {"frame":80,"time":1.32,"event":"fireball","count":1}
//   {"frame":95,"time":1.58,"event":"breath_on","aim":[1.5,0.2,30.1]}
//   {"frame":140,"time":2.33,"event":"breath_off","frames":45,"aim":[4.1,0.2,29.7]}
//   {"frame":150,"time":2.5,"event":"back_key","count":1}
//   {"frame":150,"time":2.5,"event":"pause_shown"}
//   {"frame":160,"time":2.67,"event":"app_background","count":1}   (the window was left)
//   {"frame":170,"time":2.83,"event":"part","part":1}
//   {"frame":200,"time":3.33,"event":"leave_asked"}       (and "leave_closed")
//   {"frame":230,"time":3.83,"event":"outcome","outcome":"failed"}   (or "completed")
//   {"frame":350,"time":5.83,"event":"result_shown"}
//   {"frame":400,"time":6.67,"event":"no_video_shown"}   (the level selection's notice that no
//                                                         video is loaded; and "no_video_hidden")
//   {"frame":420,"time":7.00,"event":"menu_screen","screen":"levels"}   (main, levels, store,
//                                                         loading or none)
//   {"frame":420,"time":7.00,"event":"level_buttons","open":[1,2],"locks":[3,4,5],"grey":[3,4,5]}
//                                (as the level selection shows them, each time they change)
//   {"frame":450,"time":7.50,"event":"exit_asked"}       (the menu's exit question; "exit_closed")
//   {"frame":500,"time":8.33,"event":"tutorial_task","task":2}
//   {"event":"summary","frames":300,"fireballs":1,"breathFrames":45,...}
//
// In the window (watchDrawing), also the drawing's pace, measured on the steady clock:
//
//   {"frame":1,"time":0.017,"event":"first_frame","mono":8123.4567,"objects":212}
//   {"frame":133,"time":2.2,"event":"fps","fps":131.6,"slowest_ms":11.2,"part":0}
//
// first_frame: the first presented frame that drew objects (the world, not only the
// interface); mono is CLOCK_MONOTONIC seconds, so a launcher can tell the time from its own
// start. fps: drawn frames per wall second over the last window of a second or more (from the
// first frame on), its slowest frame, and the level part when the window ended.
//
// Counters: fireballs = fireball objects (DragonFireScript) the top-down launcher created;
// breath frames = frames in which the top-down breath aimed (DragToBreatheFireScript::
// canRaycast); back-key presses as the level's back-key check counted them; pause shown = times
// the pause panel appeared. The scene's pieces are found once per scene load; each frame only
// reads a few fields.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace game {
class BackKeyPause;
class DragToBreatheFireScript;
class GameHandler;
class LeaveConfirmation;
class MenuManager;
class TutorialScript;
}  // namespace game

namespace ew::ui {
class Button;
class Image;
}  // namespace ew::ui

namespace ew {
class GLRenderer;
}

namespace app {

struct TraceCounts {
    long frames = 0;
    long fireballs = 0;
    long breathFrames = 0;
    int backKeyPresses = 0;
    int backgrounds = 0;
    int foregrounds = 0;
    int pauseShown = 0;
    bool pauseOpen = false;  // at the end of the run
    int levelPart = 0;       // at the end of the run
};

class RunTrace : public ew::EngineSystem {
  public:
    explicit RunTrace(const std::filesystem::path& file);
    ~RunTrace() override;
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;

    // False when the file could not be opened, or (after finish) not be written whole.
    bool ok() const { return ok_; }

    void lateFrame(ew::Engine& engine) override;
    void draw(ew::Engine& engine) override;

    // Adds the drawing's events; the renderer must be a system added before this one.
    void watchDrawing(const ew::GLRenderer* renderer) { renderer_ = renderer; }

    // Writes the summary line and closes the file; later calls do nothing. Returns ok().
    bool finish();

    const TraceCounts& counts() const { return counts_; }

  private:
    void bind(ew::Engine& engine);
    void event(const char* name, const std::string& fields = {});
    void traceMenu();

    // One level selection button: the button, its picture and its lock mark.
    struct LevelButton {
        ew::Ref<ew::ui::Button> button;
        ew::Ref<ew::ui::Image> image;
        ew::Ref<ew::Object> lock;
    };

    std::FILE* out_ = nullptr;
    bool ok_ = false;
    TraceCounts counts_;
    double time_ = 0;
    std::uint64_t boundLoad_ = 0;

    // Shared with the wrapped fireball template, which may outlive this system in a scene.
    std::shared_ptr<long> fireballsMade_ = std::make_shared<long>(0);
    ew::Ref<game::DragToBreatheFireScript> breath_;
    ew::Ref<game::BackKeyPause> backKey_;
    ew::Ref<game::GameHandler> handler_;
    ew::Ref<game::LeaveConfirmation> leave_;
    bool leaveOpen_ = false;
    int outcome_ = 0;  // GameHandler::Outcome
    bool resultOpen_ = false;
    ew::Ref<ew::Object> noVideo_;
    bool noVideoShown_ = false;
    ew::Ref<game::MenuManager> menu_;
    int menuScreen_ = -1;  // index into the screen names; -1 before the first frame of a scene
    bool exitOpen_ = false;
    ew::Ref<ew::Object> levelScreen_;
    std::vector<LevelButton> levelButtons_;
    std::uint32_t levelState_ = 0;  // open, locks and grey, 8 bits each; 0 while not shown
    ew::Ref<game::TutorialScript> tutorial_;
    int tutorialTask_ = -1;
    bool breathing_ = false;
    long breathRun_ = 0;
    int levelPart_ = 0;

    using Clock = std::chrono::steady_clock;
    const ew::GLRenderer* renderer_ = nullptr;
    bool drawnWorld_ = false;
    Clock::time_point windowStart_{}, lastDrawn_{};
    long windowFrames_ = 0;
    Clock::duration slowest_{};
};

}  // namespace app

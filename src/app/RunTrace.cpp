/*
 * Polls the running scene once per frame and writes a JSON line only when something differs from
 * the value remembered from the frame before. lateFrame drives this: it calls bind when the scene
 * load count has moved, then compares each watched state and passes changes to event. traceMenu
 * does the same for the menu screens. draw is separate, measures the pace on the steady clock and
 * needs watchDrawing first. finish writes the summary and closes the file; after that, event and
 * draw do nothing.
 */
#include "app/RunTrace.h"

#include <algorithm>
#include <utility>

#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonFireScript.h"
#include "dragon/TapToShootScript.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "menus/LevelSelectionScript.h"
#include "menus/MenuManager.h"
#include "menus/TutorialScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/render/GLRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "scenes/LeaveConfirmation.h"
#include "scenes/SceneComponents.h"

namespace app {

namespace {

std::string vec(const ew::Vec3& v) {
    // Three coordinates of ordinary size fit easily; snprintf would cut longer text rather than
    // overrun the buffer.
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.3f,%.3f,%.3f]", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return buf;
}

// The scene's own text, quoted for JSON; scene names are plain, so only quotes and
// backslashes need care.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// An empty reference counts as hidden, so callers can pass menu fields without checking them
// first.
bool shown(const ew::Ref<ew::Object>& object) {
    const ew::Object* o = object.get();
    return o != nullptr && o->activeInHierarchy();
}

// The level numbers (from 1) of the set bits, as a JSON list.
std::string levelList(std::uint32_t bits) {
    // Bits 0 and 2 set give [1,3]. A length above 1 means a number already follows the bracket, so
    // a comma is due.
    std::string out = "[";
    for (int i = 0; i < 8; ++i) {
        if ((bits & (1u << i)) != 0)
            out += (out.size() > 1 ? "," : "") + std::to_string(i + 1);
    }
    return out + "]";
}

// The order must match the numbers traceMenu assigns, since it uses them as indexes here.
constexpr const char* kMenuScreens[] = {"none", "main", "levels", "store", "loading"};
// Lies above the three groups of 8 bits, so the state is nonzero while the level selection shows,
// even if no button is open, locked or grey.
constexpr std::uint32_t kLevelsShown = 1u << 24;

}  // namespace

// ok_ is computed from out_, which is set first because the class declares it first.
RunTrace::RunTrace(const std::filesystem::path& file)
    : out_(std::fopen(file.c_str(), "w")), ok_(out_ != nullptr) {}

RunTrace::~RunTrace() {
    finish();
}

// fields is finished JSON without a leading comma: "count":1 for back_key becomes
// {"frame":150,"time":2.500,"event":"back_key","count":1}. The name goes in unescaped, so it must
// be plain text.
void RunTrace::event(const char* name, const std::string& fields) {
    if (out_ == nullptr)
        return;
    std::fprintf(out_, "{\"frame\":%ld,\"time\":%.3f,\"event\":\"%s\"%s%s}\n", counts_.frames,
                 time_, name, fields.empty() ? "" : ",", fields.c_str());
    // Events are rare; flushing each keeps the record whole when the run is killed.
    std::fflush(out_);
}

// Finds the new scene's objects and sets the remembered states back to off, so anything already
// open there is reported in the same frame. The resets write no lines themselves: a breath still
// on when its scene goes gets no breath_off. The counters and the pause state carry over between
// scenes.
void RunTrace::bind(ew::Engine& engine) {
    boundLoad_ = engine.scenes().loadCount();
    breath_ = engine.findFirst<game::DragToBreatheFireScript>();
    backKey_ = engine.findFirst<game::BackKeyPause>();
    handler_ = game::GameHandler::instance();
    leave_ = engine.findFirst<game::LeaveConfirmation>();
    breathing_ = false;
    leaveOpen_ = false;
    outcome_ = 0;
    resultOpen_ = false;
    noVideo_ = {};
    noVideoShown_ = false;
    menu_ = ew::Ref<game::MenuManager>(game::MenuManager::instance());
    // Matches no screen number, so the first traceMenu of a scene with a menu always writes a
    // menu_screen line, even for "none".
    menuScreen_ = -1;
    exitOpen_ = false;
    levelScreen_ = {};
    levelButtons_.clear();
    levelState_ = 0;
    if (const game::MenuManager* menu = menu_.get()) {
        ew::Object* levels = menu->LevelSelection.get();
        const auto* script =
            levels != nullptr ? levels->getComponent<game::LevelSelectionScript>() : nullptr;
        if (script != nullptr) {
            noVideo_ = script->noVideoText;
            levelScreen_ = menu->LevelSelection;
            for (const ew::Ref<ew::Object>& level : script->LevelImages) {
                ew::Object* o = level.get();
                // levelState_ has 8 bits per group, so a ninth button would spill into the next
                // group.
                if (o == nullptr || levelButtons_.size() >= 8)
                    continue;
                // The first child is taken as the lock mark; a button without children gets an
                // empty reference and counts as unlocked.
                levelButtons_.push_back({ew::Ref<ew::ui::Button>(o->getComponent<ew::ui::Button>()),
                                         ew::Ref<ew::ui::Image>(o->getComponent<ew::ui::Image>()),
                                         ew::Ref<ew::Object>(o->childOrNull(0))});
            }
        }
    }
    tutorial_ = ew::Ref<game::TutorialScript>(engine.findFirst<game::TutorialScript>());
    tutorialTask_ = -1;
    if (auto* launcher = engine.findFirst<game::TapToShootScript>();
        launcher != nullptr && launcher->FireBall) {
        // Counted where the copies are made, so no per-frame search for new fireballs.
        launcher->FireBall.build = [inner = std::move(launcher->FireBall.build),
                                    made = fireballsMade_](ew::Object& root) {
            // Must run first: the fireball script is looked for on the object this call builds.
            inner(root);
            if (root.getComponent<game::DragonFireScript>() != nullptr)
                ++*made;
        };
    }
    // Written inside bind, so the scene line comes before the events found in that scene during
    // the same frame.
    event("scene", "\"name\":" + quoted(engine.scenes().activeSceneName()));
}

void RunTrace::lateFrame(ew::Engine& engine) {
    ++counts_.frames;
    time_ = engine.time().unscaledTime;
    if (engine.scenes().loadCount() != boundLoad_)
        bind(engine);

    // One line per fireball: three made since the last frame give three lines with rising counts
    // and the same frame number.
    while (counts_.fireballs < *fireballsMade_) {
        ++counts_.fireballs;
        event("fireball", "\"count\":" + std::to_string(counts_.fireballs));
    }

    const game::DragToBreatheFireScript* breath = breath_.get();
    const bool aiming = breath != nullptr && breath->canRaycast;
    if (aiming) {
        ++counts_.breathFrames;
        ++breathRun_;
    }
    if (aiming != breathing_) {
        breathing_ = aiming;
        if (aiming) {
            // The first aiming frame counts as one, replacing what the increment above left from
            // the last run. Aiming in frames 95 to 139 gives 1 plus 44, so breath_off in frame 140
            // reports 45.
            breathRun_ = 1;
            event("breath_on", "\"aim\":" + vec(breath->RaycastPos));
        } else {
            // The aim is left out when the script no longer exists, which also ends the breath.
            event("breath_off",
                  "\"frames\":" + std::to_string(breathRun_) +
                      (breath != nullptr ? ",\"aim\":" + vec(breath->RaycastPos) : std::string()));
        }
    }

    if (const game::BackKeyPause* back = backKey_.get()) {
        // Compares totals, so several presses between two frames give one line with the new total.
        if (back->presses != counts_.backKeyPresses) {
            counts_.backKeyPresses = back->presses;
            event("back_key", "\"count\":" + std::to_string(back->presses));
        }
        // The window's background and foreground notices, as the level received them.
        if (back->backgrounds != counts_.backgrounds) {
            counts_.backgrounds = back->backgrounds;
            event("app_background", "\"count\":" + std::to_string(back->backgrounds));
        }
        if (back->foregrounds != counts_.foregrounds) {
            counts_.foregrounds = back->foregrounds;
            event("app_foreground", "\"count\":" + std::to_string(back->foregrounds));
        }
    }

    const game::GameHandler* handler = handler_.get();
    const ew::Object* pause = handler != nullptr ? handler->PausePanel.get() : nullptr;
    const bool open = pause != nullptr && pause->activeSelf();
    // counts_.pauseOpen is both the state seen last and the value the summary prints, so it must
    // be updated here each time.
    if (open != counts_.pauseOpen) {
        counts_.pauseOpen = open;
        if (open)
            ++counts_.pauseShown;
        event(open ? "pause_shown" : "pause_hidden");
    }

    const game::LeaveConfirmation* leave = leave_.get();
    const bool asking = leave != nullptr && leave->isOpen();
    if (asking != leaveOpen_) {
        leaveOpen_ = asking;
        event(asking ? "leave_asked" : "leave_closed");
    }
    // Without a handler the outcome reads as 0, the same value bind starts from, so no line is
    // written.
    const int outcome = handler != nullptr ? static_cast<int>(handler->outcome()) : 0;
    if (outcome != outcome_) {
        outcome_ = outcome;
        using Outcome = game::GameHandler::Outcome;
        const auto o = static_cast<Outcome>(outcome);
        event("outcome", std::string("\"outcome\":") + (o == Outcome::Failed      ? "\"failed\""
                                                        : o == Outcome::Completed ? "\"completed\""
                                                                                  : "\"none\""));
    }
    const ew::Object* result = handler != nullptr ? handler->ResultPanel.get() : nullptr;
    // This local hides the shown() helper for the rest of the method, so the check below spells
    // out its null test.
    const bool shown = result != nullptr && result->activeSelf();
    if (shown != resultOpen_) {
        resultOpen_ = shown;
        event(shown ? "result_shown" : "result_hidden");
    }

    const ew::Object* notice = noVideo_.get();
    const bool noVideo = notice != nullptr && notice->activeInHierarchy();
    if (noVideo != noVideoShown_) {
        noVideoShown_ = noVideo;
        event(noVideo ? "no_video_shown" : "no_video_hidden");
    }

    traceMenu();
    if (const game::TutorialScript* tutorial = tutorial_.get();
        tutorial != nullptr && tutorial->tasks != tutorialTask_) {
        tutorialTask_ = tutorial->tasks;
        event("tutorial_task", "\"task\":" + std::to_string(tutorialTask_));
    }

    // The part is read from a global value, not from a scene object, and bind does not reset
    // levelPart_. A new scene with the same part therefore writes no line.
    if (game::GameConstants::levelPart != levelPart_) {
        levelPart_ = game::GameConstants::levelPart;
        event("part", "\"part\":" + std::to_string(levelPart_));
    }
    counts_.levelPart = levelPart_;
}

void RunTrace::traceMenu() {
    const game::MenuManager* menu = menu_.get();
    if (menu == nullptr)
        return;
    // The first match wins: if the level selection and the loading screen are both up, the result
    // is 2, "levels".
    const int screen = shown(menu->TTCScreen)        ? 1
                       : shown(menu->LevelSelection) ? 2
                       : shown(menu->UpgradeScreen)  ? 3
                       : shown(menu->Loading)        ? 4
                                                     : 0;
    if (screen != menuScreen_) {
        menuScreen_ = screen;
        event("menu_screen", std::string("\"screen\":\"") + kMenuScreens[screen] + "\"");
    }
    const bool asking = shown(menu->ExitPanel);
    if (asking != exitOpen_) {
        exitOpen_ = asking;
        event(asking ? "exit_asked" : "exit_closed");
    }

    // The level buttons as the player sees them: which answer, which wear the lock, which are grey.
    std::uint32_t state = 0;
    if (shown(levelScreen_)) {
        // Button i uses bit i for open, i + 8 for locked and i + 16 for grey. Buttons 1 and 2 open
        // with 3 locked and grey give 0x01040403.
        state = kLevelsShown;
        for (std::size_t i = 0; i < levelButtons_.size(); ++i) {
            const LevelButton& b = levelButtons_[i];
            const ew::ui::Button* button = b.button.get();
            const ew::ui::Image* image = b.image.get();
            if (button != nullptr && button->isInteractable())
                state |= 1u << i;
            if (shown(b.lock))
                state |= 1u << (i + 8);
            // Only the red channel is tested, and the small margin below 1 lets a nearly full
            // value pass as not grey.
            if (image != nullptr && image->color.r < 0.99f)
                state |= 1u << (i + 16);
        }
    }
    if (state != levelState_) {
        levelState_ = state;
        // Hiding the screen is remembered but not written, so opening it again writes a line even
        // if no button changed.
        if (state != 0) {
            event("level_buttons", "\"open\":" + levelList(state & 0xff) +
                                       ",\"locks\":" + levelList((state >> 8) & 0xff) +
                                       ",\"grey\":" + levelList((state >> 16) & 0xff));
        }
    }
}

void RunTrace::draw(ew::Engine&) {
    if (renderer_ == nullptr || out_ == nullptr)
        return;
    const Clock::time_point now = Clock::now();
    if (!drawnWorld_) {
        // Frames that drew no objects do not start the measurement, which keeps them out of the
        // first fps window.
        const int objects = renderer_->stats().objectsDrawn;
        if (objects == 0)
            return;
        drawnWorld_ = true;
        // The first frame only sets the starting point. Later frames are counted by the gaps
        // between them, so it is not added to windowFrames_.
        windowStart_ = lastDrawn_ = now;
        const double mono = std::chrono::duration<double>(now.time_since_epoch()).count();
        char fields[96];
        std::snprintf(fields, sizeof fields, "\"mono\":%.4f,\"objects\":%d", mono, objects);
        event("first_frame", fields);
        return;
    }
    ++windowFrames_;
    // The slowest frame is the longest gap between two successive draw calls, not the time spent
    // drawing.
    slowest_ = std::max(slowest_, now - lastDrawn_);
    lastDrawn_ = now;
    const double span = std::chrono::duration<double>(now - windowStart_).count();
    // The window closes at the first frame at or past one second, so the division below never uses
    // less than 1. For example, 132 frames in 1.003 s give 131.6.
    if (span < 1.0)
        return;
    char fields[128];
    std::snprintf(fields, sizeof fields, "\"fps\":%.1f,\"slowest_ms\":%.1f,\"part\":%d",
                  static_cast<double>(windowFrames_) / span,
                  std::chrono::duration<double, std::milli>(slowest_).count(),
                  game::GameConstants::levelPart);
    event("fps", fields);
    // The next window starts at this same moment, so the time between two windows is not lost.
    windowStart_ = now;
    windowFrames_ = 0;
    slowest_ = {};
}

bool RunTrace::finish() {
    if (out_ == nullptr)
        return ok_;
    std::fprintf(out_,
                 "{\"event\":\"summary\",\"frames\":%ld,\"time\":%.3f,\"fireballs\":%ld,"
                 "\"breathFrames\":%ld,\"backKeyPresses\":%d,\"pauseShown\":%d,"
                 "\"pauseOpen\":%s,\"levelPart\":%d}\n",
                 counts_.frames, time_, counts_.fireballs, counts_.breathFrames,
                 counts_.backKeyPresses, counts_.pauseShown, counts_.pauseOpen ? "true" : "false",
                 counts_.levelPart);
    // Buffered writes fail late: a full disk shows only in the error flag or at close.
    ok_ = std::ferror(out_) == 0;
    // fclose stands first in the condition so that the file is closed even when an error was
    // already found.
    ok_ = std::fclose(out_) == 0 && ok_;
    // The null pointer marks the trace as finished, so the destructor's call after an explicit
    // finish does not write a second summary.
    out_ = nullptr;
    return ok_;
}

}  // namespace app

#pragma once
// Recordings of a play (--record FILE) and their replay (--replay FILE).
//
// A recording is one JSON object: what the run started with, every frame's time step, every
// input the engine applied with the frame it arrived in (in the --input format, with the frame
// added), and the run's summary at the end:
//
//   {"emberwing_recording": 1,            format version
//    "level": 1, "scene": "GamePlayTPS", "start_part": "flight",
//    "levels_hash": "5f1c0a9e2b7d4c13",   FNV-1a 64 of level1..5.json, in order
//    "settings": [{"key": "coins", "int": 120}, {"key": "music", "float": 0.5},
//                 {"key": "israted", "text": "no"}],   the saved settings at the start
//    "frames": 3,                          how many frames the run had
//    "steps": [0.0166667, 0.017, 0.0162],  each frame's time step in seconds, one per frame
//    "events": [
//      {"frame": 0, "t": 0, "type": "screen", "width": 1280, "height": 720},
//      {"frame": 1, "t": 0.0166667, "type": "pointer_down", "x": 640, "y": 500, "pointer": 0},
//      {"frame": 1, "t": 0.0166667, "type": "pointer_up", "x": 640, "y": 500, "pointer": 0},
//      {"frame": 2, "t": 0.0336667, "type": "key_down", "key": "escape"},
//      {"frame": 2, "t": 0.0336667, "type": "axis", "name": "Vertical", "value": 1},
//      {"frame": 2, "t": 0.0336667, "type": "axis_clear", "name": "Vertical"},
//      {"frame": 2, "t": 0.0336667, "type": "background"}],
//    "summary": {...}}                     the --autoplay summary of the recorded run
//
// Events are in frame order and, within a frame, in the order they were fed. `t` is the run's
// time at the start of that frame, for people reading the file; the replay goes by `frame`.
// Pointer positions are window pixels of a window of the last "screen" size (with the
// default 1280x720 window the same as --input's canvas). "screen" is the window's size from that
// frame on; "background" and "foreground" are the window being left and returned to. Game pad
// input is recorded as the fingers and keys it became; so is the bot's and --input's.
//
// A replay runs headless, from the recorded saved settings held in memory (the player's own file
// is not touched), with the recorded steps,
// feeding each frame's events before it; the same inputs and steps give the same play.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/EngineSystem.h"
#include "platform/input/InputSystem.h"

namespace ew {
class Engine;
class SettingsStore;
}  // namespace ew

namespace app {

struct RecordedEvent {
    enum class Type { Input, Screen, Background, Foreground };
    Type type = Type::Input;
    long frame = 0;
    double t = 0;
    ew::FedInput input;  // Type::Input
    ew::Vec2 screen;     // Type::Screen: px
};

// One saved setting as the run started with it.
struct SavedSetting {
    std::string key;
    std::string kind;  // "int", "float" or "text"
    long long whole = 0;
    double real = 0;
    std::string text;
};

struct Recording {
    static constexpr int kVersion = 1;
    int level = 0;  // --level, 0 when not given
    std::string scene;
    StartPart startPart = StartPart::Flight;
    std::string levelsHash;
    std::vector<SavedSetting> settings;  // the saved settings at the start
    std::vector<float> steps;
    std::vector<RecordedEvent> events;
    std::string summaryJson;  // one line; empty when the run had none
};

// Every value of the store, for a recording; and back into a (fresh) store for its replay.
std::vector<SavedSetting> snapshotSettings(const ew::SettingsStore& store);
void restoreSettings(const std::vector<SavedSetting>& settings, ew::SettingsStore& store);

// FNV-1a 64 of the five level files of `folder`, as 16 hex digits; throws game::DataError when
// one cannot be read.
std::string levelDataHash(const std::string& folder);

// Throws game::DataError naming the file and the problem: unreadable or truncated, another
// version, events out of frame order or past the last frame, a step that is no frame time.
Recording loadRecording(const std::string& file);
// False when the file cannot be written.
bool saveRecording(const Recording& recording, const std::string& file);

// Collects a run as it happens: the run loop calls afterFrame() after every frame; the window's
// background and foreground notices arrive through the engine.
class Recorder : public ew::EngineSystem {
  public:
    explicit Recorder(Recording header) : r_(std::move(header)) {}

    void afterFrame(ew::Engine& engine, float dt);
    void appNotice(ew::Engine& engine, bool background) override;

    Recording& recording() { return r_; }

  private:
    Recording r_;
    long frame_ = 0;   // the frame running now
    double time_ = 0;  // the run's time at its start
    ew::Vec2 screen_;
};

// Feeds a recording's events at the start of each frame, where the window's event pump feeds
// them in a play: add it as the engine's first system. Gives the frames' steps.
class Replayer : public ew::EngineSystem {
  public:
    explicit Replayer(Recording recording) : r_(std::move(recording)) {}

    long frames() const { return static_cast<long>(r_.steps.size()); }
    float step(long frame) const { return r_.steps[static_cast<std::size_t>(frame)]; }
    void frameBegin(ew::Engine& engine) override;
    const Recording& recording() const { return r_; }

  private:
    Recording r_;
    long frame_ = 0;
    std::size_t next_ = 0;
};

}  // namespace app

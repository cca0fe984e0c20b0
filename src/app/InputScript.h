#pragma once
// Timed input for scripted headless play: a JSON list of events, each with `t` in seconds since
// the start of the run, fed to the input system as if a player made them.
//
//   [{"t": 1.0, "type": "pointer_down", "x": 640, "y": 500},
//    {"t": 1.1, "type": "pointer_up", "x": 640, "y": 500},
//    {"t": 2.0, "type": "click", "name": "DiveButton"},
//    {"t": 3.0, "type": "key_down", "key": "escape"},
//    {"t": 4.0, "type": "axis", "name": "Vertical", "value": 1}]
#include <string>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/math/Vec.h"

namespace ew {
class Engine;
}

namespace app {

struct ScriptEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, Click, KeyDown, KeyUp, Axis };
    double t = 0;
    Type type = Type::PointerDown;
    int pointer = 0;
    ew::Vec2 position;  // 1280x720 reference canvas
    std::string name;   // click: UI element
    ew::Key key = ew::Key::Escape;
    ew::Axis axis = ew::Axis::Horizontal;
    float value = 0;
    std::size_t index = 0;  // position in the file, for messages
};

// Throws game::DataError naming the file and the event on a bad file or event.
std::vector<ScriptEvent> loadInputScript(const std::string& file);

// Feeds the events whose time has come before each frame.
class InputScriptPlayer {
  public:
    explicit InputScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    // Feeds every event with t <= now; returns false and sets `error` when a click names no
    // element on screen.
    bool feed(ew::Engine& engine, double now, std::string& error);
    bool done() const { return next_ >= events_.size(); }

  private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
};

}  // namespace app

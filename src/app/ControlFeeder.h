#pragma once
// A player's hands for the bots and the game pad: one frame of intentions in, the pointer events
// of fingers on the screen out, the way a mouse or a touch screen gives them to the input system.
// Nothing here calls into the game: the scenes' buttons, relays and joystick take the fingers as
// they take a player's.
#include <memory>
#include <optional>

#include "platform/math/Vec.h"

namespace ew {
class Engine;
}

namespace app {

// One frame of a player's hands on the level's controls. The bot fills it; so can a replay or
// a test. Screen positions are in screen pixels (top-left origin, y down).
struct DragonControl {
    // Top-down part.
    std::optional<ew::Vec2> tap;   // a press and release on the ground area: a fireball
    std::optional<ew::Vec2> hold;  // a finger held and dragged there: aims the fire breath
    bool fireButton = false;       // switches the fire breath on or off
    bool diveButton = false;       // arms the dive
    // Ground part.
    ew::Vec2 stick;  // joystick, right and up positive, inside the unit circle
    bool bite = false;
    bool tail = false;
    bool breath = false;
};

// One frame of a driver's hands on the driving scene's pedals and steering buttons, each held
// for as long as it is asked for.
struct DrivingControl {
    int throttle = 0;  // 1 the go pedal, -1 the reverse pedal, 0 neither
    int steer = 0;     // -1 left, 1 right, 0 neither
};

// The pointer ids a ControlFeeder presses with.
struct ControlFingers {
    int ground = 0;  // the mouse's pointer: the bot plays as a mouse and a thumb would
    int stick = 1;
    int click = 9;  // as scripted clicks
    int pedal = 2;
    int steering = 3;
};

// Feeds a DragonControl or a DrivingControl to the engine's input system, the way fingers arrive:
// one finger taps and drags on the ground area, one holds the joystick, one clicks buttons; in
// the driving scene one holds a pedal and one a steering button. The elements are found once,
// when the feeder is made.
class ControlFeeder {
  public:
    explicit ControlFeeder(ew::Engine& engine, ControlFingers fingers = {});
    ~ControlFeeder();
    ControlFeeder(const ControlFeeder&) = delete;
    ControlFeeder& operator=(const ControlFeeder&) = delete;

    void feed(const DragonControl& control);
    void feed(const DrivingControl& control);
    // Lifts every finger this feeder holds down.
    void releaseAll();
    // Whether a tap or hold at this screen point would land on the ground area.
    bool onGroundArea(ew::Vec2 screenPx) const;

  private:
    struct Elements;
    std::unique_ptr<Elements> e_;
};

}  // namespace app

#pragma once
// The game pad as a player's hands. Each frame the pad's state (from the window's event
// translator, in the input system) becomes the same fingers and button presses that the mouse,
// a touch screen and the keys make, so the level's relays and buttons take it as they take
// those, and nothing of the game reads the pad:
//
//   left stick  ground part: the on-screen joystick; flight: the aim point over the ground,
//               from the middle of the screen out towards its edges
//   South (A)   a finger at the aim point while held: a tap shoots a fireball, a hold charges
//               it, and with the breath on the finger aims the breath
//   East (B)    flight: Dive; ground: Bite
//   West (X)    ground: Tail
//   North (Y)   flight: the flame button (breath on or off); ground: Breath
//   Start       the back key (the event translator makes it Escape)
//
// The pad's fingers have ids of their own, so a mouse or a touch at the same time keeps its own.
#include <cstdint>
#include <memory>

#include "platform/math/Vec.h"

namespace ew {
class Engine;
}

namespace app {

class ControlFeeder;

class GamepadRelay {
  public:
    static constexpr int kAimFinger = 6;
    static constexpr int kStickFinger = 7;
    static constexpr int kClickFinger = 8;

    GamepadRelay();
    ~GamepadRelay();
    GamepadRelay(const GamepadRelay&) = delete;
    GamepadRelay& operator=(const GamepadRelay&) = delete;

    // Called before each frame, as the bot and scripted input are.
    void beforeFrame(ew::Engine& engine);

    // Where the aim finger goes for this stick on a screen of this size (px).
    static ew::Vec2 aimPoint(ew::Vec2 stick, ew::Vec2 screen);

  private:
    std::unique_ptr<ControlFeeder> feeder_;
    std::uint64_t sceneLoads_ = 0;
    int part_ = -1;
    bool aimDown_ = false;
    ew::Vec2 aimAt_;
};

}  // namespace app

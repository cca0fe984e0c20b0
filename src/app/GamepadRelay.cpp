#include "app/GamepadRelay.h"

#include "app/ControlFeeder.h"
#include "game_state/GameConstants.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

namespace app {

namespace {

using ew::PadButton;
using ew::Vec2;

constexpr float kAimReachX = 0.42f;   // share of the screen width the stick reaches either way
constexpr float kAimReachY = 0.40f;   // and of its height
constexpr float kAimCentreY = 0.45f;  // the aim at rest: a little above the middle, ahead

}  // namespace

GamepadRelay::GamepadRelay() = default;
GamepadRelay::~GamepadRelay() = default;

Vec2 GamepadRelay::aimPoint(Vec2 stick, Vec2 screen) {
    return {screen.x * (0.5f + kAimReachX * stick.x),
            screen.y * (kAimCentreY - kAimReachY * stick.y)};
}

void GamepadRelay::beforeFrame(ew::Engine& engine) {
    ew::InputSystem* input = ew::InputSystem::of(engine);
    if (input == nullptr)
        return;
    // The elements are found once per scene: a new scene brings new buttons.
    if (!feeder_ || sceneLoads_ != engine.scenes().loadCount()) {
        feeder_ = std::make_unique<ControlFeeder>(
            engine, ControlFingers{kAimFinger, kStickFinger, kClickFinger});
        sceneLoads_ = engine.scenes().loadCount();
        aimDown_ = false;
        part_ = -1;
    }
    const int part = game::GameConstants::levelPart;
    if (part != part_) {
        // The other part's controls are gone: let go of everything first.
        feeder_->releaseAll();
        if (aimDown_)
            input->pointerUp(kAimFinger, aimAt_);
        aimDown_ = false;
        part_ = part;
    }
    const bool flight = part == 0;
    const Vec2 stick = input->padStick();

    // South: a finger at the aim point for as long as the button is held.
    const Vec2 aim = aimPoint(flight ? stick : Vec2{}, input->screenSize());
    if (input->getPadButton(PadButton::South)) {
        if (!aimDown_) {
            input->pointerDown(kAimFinger, aim);
            aimDown_ = true;
        } else if (ew::distance(aim, aimAt_) > 0.5f) {
            input->pointerMove(kAimFinger, aim);
        }
        aimAt_ = aim;
    } else if (aimDown_) {
        input->pointerUp(kAimFinger, aimAt_);
        aimDown_ = false;
    }

    DragonControl c;
    const bool east = input->getPadButtonDown(PadButton::East);
    const bool north = input->getPadButtonDown(PadButton::North);
    if (flight) {
        c.diveButton = east;
        c.fireButton = north;
    } else {
        c.stick = stick;
        c.bite = east;
        c.tail = input->getPadButtonDown(PadButton::West);
        c.breath = north;
    }
    feeder_->feed(c);
}

}  // namespace app

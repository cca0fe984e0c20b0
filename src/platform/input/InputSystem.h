#pragma once
// Keys, fingers and axes of one engine.
//
// Feeding (the window, scripted input files, the bot, tests): pointerDown/Move/Up, keyDown/Up
// and the axis overrides are queued and take effect at the next frame's frameBegin, in the order
// they were fed, so a press and a release fed between two frames both happen in that frame.
// setScreenSize and the axis sources act at once.
//
// Reading (components, during the frame): key state and this frame's edges, axes, the fingers
// that are down, and frameEvents(), the pointer events applied this frame, which the UI event
// system turns into element events.
//
// Screen pixels have their origin at the top-left corner, y growing downward. The left mouse
// button is pointer 0; touch fingers bring their own ids, which should be small and reused.
//
// A game pad's face buttons and left stick are state here like the keys; what they mean is up to
// whoever reads them (the app turns them into fingers and button presses).
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/input/Key.h"
#include "platform/math/Vec.h"

namespace ew {

enum class Axis { Horizontal, Vertical };
inline constexpr std::size_t kAxisCount = 2;

// "Horizontal" or "Vertical", exactly.
std::optional<Axis> axisFromName(std::string_view name);
std::string_view axisName(Axis axis);

enum class PointerPhase : std::uint8_t { Down, Move, Up };

// A game pad's face buttons by position (SDL's A, B, X, Y on an Xbox layout).
enum class PadButton : std::uint8_t { South, East, West, North, Count };
inline constexpr std::size_t kPadButtonCount = static_cast<std::size_t>(PadButton::Count);

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    Vec2 position;  // screen px
};

// One fed input, as applied at a frame's start (see InputSystem::appliedInputs).
struct FedInput {
    enum class Kind : std::uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        AxisOverride,
        AxisClear,
        PadDown,
        PadUp,
        PadStick
    };
    Kind kind = Kind::PointerDown;
    int pointerId = 0;
    Vec2 position;  // pointer: screen px; pad stick: right and up positive, -1..1
    Key key = Key::Escape;
    Axis axis = Axis::Horizontal;
    float value = 0;
    PadButton button = PadButton::South;
};

// A finger that is down.
struct Pointer {
    int id = 0;
    Vec2 position;       // screen px, latest
    Vec2 pressPosition;  // screen px where it came down
};

class InputSystem : public EngineSystem {
  public:
    static constexpr Vec2 kDefaultScreenSize{1280, 720};

    InputSystem();

    // The engine's input system, or null. A scan of the engine's systems: cache the result.
    static InputSystem* of(Engine& engine);

    // --- Feeding (queued until the next frameBegin) ---
    void pointerDown(int pointerId, Vec2 screenPx);
    void pointerMove(int pointerId, Vec2 screenPx);
    void pointerUp(int pointerId, Vec2 screenPx);
    void keyDown(Key key);
    void keyUp(Key key);
    // An override beats every other source of the axis until cleared; clamped to -1..1.
    void setAxisOverride(Axis axis, float value);
    void clearAxisOverride(Axis axis);
    void padButtonDown(PadButton button);
    void padButtonUp(PadButton button);
    void setPadStick(Vec2 stick);  // left stick, right and up positive, clamped to the unit disc

    void setScreenSize(Vec2 px);
    Vec2 screenSize() const { return screenSize_; }

    // --- Axis sources (the on-screen joystick), immediate ---
    // A source beats the keyboard while set; clamped to -1..1.
    void setAxisSource(Axis axis, float value);
    void clearAxisSource(Axis axis);

    // --- Reading ---
    bool getKey(Key key) const { return held_.test(index(key)); }
    bool getKeyDown(Key key) const { return down_.test(index(key)); }  // went down this frame
    bool getKeyUp(Key key) const { return up_.test(index(key)); }      // went up this frame
    bool backPressed() const { return getKeyDown(Key::Escape); }
    // Override, else source, else the keyboard: arrows or WASD give -1, 0 or 1 (up is +1).
    float getAxis(Axis axis) const;
    float keyboardAxis(Axis axis) const;

    std::span<const Pointer> pointers() const { return pointers_; }
    const Pointer* pointer(int pointerId) const;
    // Pointer events applied in this frame, in order. A move or release of a finger that is not
    // down is dropped; a press of a finger already down arrives as its release, then the press.
    std::span<const PointerEvent> frameEvents() const { return frameEvents_; }
    bool getPadButton(PadButton b) const { return padHeld_.test(index(b)); }
    bool getPadButtonDown(PadButton b) const { return padDown_.test(index(b)); }
    bool getPadButtonUp(PadButton b) const { return padUp_.test(index(b)); }
    Vec2 padStick() const { return padStick_; }
    // Everything fed that this frame applied, in the order it was fed (for recordings).
    std::span<const FedInput> appliedInputs() const { return applied_; }

    // Applies the queue once per engine frame; a second call in the same frame does nothing, so
    // systems that depend on input can call it first whatever order they were added in.
    void frameBegin(Engine& engine) override;

  private:
    using Kind = FedInput::Kind;
    using Queued = FedInput;

    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    static std::size_t index(Axis axis) { return static_cast<std::size_t>(axis); }
    static std::size_t index(PadButton b) { return static_cast<std::size_t>(b); }
    void apply(const Queued& q);
    Pointer* findPointer(int pointerId);
    void releasePointer(int pointerId, Vec2 at);

    std::vector<Queued> queue_;
    std::vector<Queued> applied_;
    std::vector<PointerEvent> frameEvents_;
    std::vector<Pointer> pointers_;
    std::bitset<kKeyCount> held_, down_, up_;
    std::bitset<kPadButtonCount> padHeld_, padDown_, padUp_;
    Vec2 padStick_;
    std::optional<float> overrides_[kAxisCount];
    std::optional<float> sources_[kAxisCount];
    Vec2 screenSize_ = kDefaultScreenSize;
    std::uint64_t appliedFrame_ = 0;
};

}  // namespace ew

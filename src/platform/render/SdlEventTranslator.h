#pragma once
// SDL events to the input system's feeding calls. Kept apart from the event pump so tests can
// feed it synthetic events.
//
//  left mouse button      pointer 0 (down, move while held, up), at window pixels
//  touch fingers          pointers 1, 2, ... (the lowest free id, reused after release),
//                         at the finger's normalised position times the window size
//  keys                   keyDown/keyUp of the keys ew::Key names; repeats are ignored;
//                         F11 also toggles fullscreen
//  game pads              SDL's game controller interface, pads plugged in at any time:
//                         A/B/X/Y = the South/East/West/North pad buttons, the left stick
//                         (with a dead zone) = the pad stick, Start = the back key (Escape);
//                         a pad pulled out lets go of what it held
//  window size change     setScreenSize on the input system and on the cameras
//  quit                   the quit hook
//  window left            the background hook: focus lost, minimised, or the system's notice
//  back in the foreground the foreground hook: focus back, restored, or the system's notice;
//                         each hook only on a change, so a minimised and unfocused window is
//                         left once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/input/Key.h"
#include "platform/math/Vec.h"

union SDL_Event;

namespace ew {

class InputSystem;

class SdlEventTranslator {
  public:
    struct Hooks {
        std::function<void()> quit;
        std::function<void()> toggleFullscreen;
        std::function<void()> foreground;
        std::function<void(Vec2)> resized;  // window px
        std::function<void()> background;
    };

    SdlEventTranslator(InputSystem& input, Vec2 windowSize, Hooks hooks = {});
    ~SdlEventTranslator();
    SdlEventTranslator(const SdlEventTranslator&) = delete;
    SdlEventTranslator& operator=(const SdlEventTranslator&) = delete;

    void handle(const SDL_Event& event);

    // An SDL key code (SDL_Keycode) as our key, or nothing for keys the game has no name for.
    static std::optional<Key> keyFromSdl(std::int32_t sdlKeycode);

    Vec2 windowSize() const { return windowSize_; }
    void setWindowSize(Vec2 px);
    bool mouseHeld() const { return mouseHeld_; }
    bool inBackground() const { return background_; }
    std::size_t fingersDown() const { return fingers_.size(); }
    std::size_t padsConnected() const { return pads_.size(); }

    // The stick's dead zone, as a share of its reach; the rest is scaled to 0..1.
    static constexpr float kStickDeadZone = 0.2f;
    // A stick position as SDL reports it (-32768..32767, y down) to right and up positive,
    // with the dead zone taken out.
    static Vec2 stickFromSdl(int x, int y);

  private:
    struct Finger {
        std::int64_t touchId;
        std::int64_t fingerId;
        int pointerId;
    };
    struct Pad {
        std::int32_t instance;  // SDL_JoystickID
        void* controller;       // SDL_GameController*, null when not opened by us
        std::uint8_t held = 0;  // PadButton bits
        bool startHeld = false;
        int x = 0, y = 0;  // raw left stick
    };
    Pad* findPad(std::int32_t instance);
    Pad& padFor(std::int32_t instance);
    void handlePad(const SDL_Event& e);
    void updateStick(const Pad& pad);
    int pointerForNewFinger(std::int64_t touchId, std::int64_t fingerId);
    const Finger* findFinger(std::int64_t touchId, std::int64_t fingerId) const;

    InputSystem& input_;
    Vec2 windowSize_;
    Hooks hooks_;
    void setBackground(bool background);

    bool mouseHeld_ = false;
    bool background_ = false;
    std::vector<Finger> fingers_;
    std::vector<Pad> pads_;
    Vec2 stick_;
};

}  // namespace ew

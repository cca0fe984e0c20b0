/*
 * Turns SDL events into InputSystem calls and application hooks. handle() is the entry point; it
 * deals with window, key, mouse and finger events itself and passes controller events to
 * handlePad(). Pads, fingers, the mouse button and the background state are remembered between
 * events, so that a repeated press or a release without its press is dropped, and an unplugged pad
 * can have its held buttons released. Pointer 0 is the mouse and fingers take ids from 1 up. The
 * window size kept here also scales finger positions.
 */
#include "platform/render/SdlEventTranslator.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/services/Log.h"

namespace ew {

SdlEventTranslator::SdlEventTranslator(InputSystem& input, Vec2 windowSize, Hooks hooks)
    : input_(input), hooks_(std::move(hooks)) {
    // Goes through the setter so that the input system and the camera have the size before the
    // first event.
    setWindowSize(windowSize);
}

SdlEventTranslator::~SdlEventTranslator() {
    // A pad added by padFor() has no controller handle, so there is nothing to close for it.
    for (const Pad& p : pads_) {
        if (p.controller != nullptr)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
    }
}

void SdlEventTranslator::setWindowSize(Vec2 px) {
    // Written as a negated test so that NaN is turned away along with zero and negative sizes; the
    // previous size then stays in force.
    if (!(px.x > 0 && px.y > 0))
        return;
    windowSize_ = px;
    input_.setScreenSize(px);
    Camera::setScreenSize(px);
}

std::optional<Key> SdlEventTranslator::keyFromSdl(std::int32_t code) {
    // Relies on the letters being consecutive in Key as they are in SDL: SDLK_c is 2 past SDLK_a
    // and gives Key::A + 2. The digits and F1 to F12 below need the same.
    if (code >= SDLK_a && code <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    }
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back key
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        default:
            return std::nullopt;
    }
}

Vec2 SdlEventTranslator::stickFromSdl(int x, int y) {
    // SDL's Y grows downward, so it is negated to make up positive. The raw minimum of -32768
    // lands slightly beyond 1, which the cap below absorbs.
    Vec2 v{static_cast<float>(x) / 32767.0f, -static_cast<float>(y) / 32767.0f};
    const float length = v.length();
    if (length <= kStickDeadZone)
        return {};
    // Stretches what lies outside the dead zone back to 0..1, so the stick starts from zero
    // instead of jumping at the edge. With a dead zone of 0.2, for example, a length of 0.6 gives
    // 0.4 / 0.8 = 0.5. Dividing by length in the return keeps the direction and replaces the
    // magnitude.
    const float scaled = std::min((length - kStickDeadZone) / (1 - kStickDeadZone), 1.0f);
    return v * (scaled / length);
}

// The pointer goes into pads_, so it must not be used after a pad is added or erased.
SdlEventTranslator::Pad* SdlEventTranslator::findPad(std::int32_t instance) {
    for (Pad& p : pads_) {
        if (p.instance == instance)
            return &p;
    }
    return nullptr;
}

SdlEventTranslator::Pad& SdlEventTranslator::padFor(std::int32_t instance) {
    if (Pad* p = findPad(instance))
        return *p;
    // Events of a pad we never saw plugged in (opened before us) still count.
    pads_.push_back({instance, nullptr});
    return pads_.back();
}

// All pads share one stick_, so the pad that moved last decides it. Jitter inside the dead zone
// maps to zero each time and sends nothing new.
void SdlEventTranslator::updateStick(const Pad& pad) {
    const Vec2 v = stickFromSdl(pad.x, pad.y);
    if (v != stick_) {
        stick_ = v;
        input_.setPadStick(v);
    }
}

void SdlEventTranslator::handlePad(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; the pad's events carry its instance id.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (c == nullptr)
                break;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // SDL counts opens of the same device, so a second open has to be paired with a close.
            if (findPad(id) != nullptr) {
                SDL_GameControllerClose(c);  // known already
                break;
            }
            pads_.push_back({id, c});
            const char* name = SDL_GameControllerName(c);
            Log::info(std::string("input: game pad connected: ") + (name ? name : "unnamed"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Unlike in the added event, `which` is the instance id here, so it can be looked up
            // directly.
            Pad* p = findPad(e.cdevice.which);
            if (p == nullptr)
                break;
            // Releases whatever the pad still held, or the game would see those buttons down after
            // the unplugging. With held at 5 (binary 101), buttons 0 and 2 go up.
            for (std::size_t b = 0; b < kPadButtonCount; ++b) {
                if ((p->held & (1u << b)) != 0)
                    input_.padButtonUp(static_cast<PadButton>(b));
            }
            if (p->startHeld)
                input_.keyUp(Key::Escape);
            if (p->controller != nullptr)
                SDL_GameControllerClose(static_cast<SDL_GameController*>(p->controller));
            // Copied out because p points into pads_, whose elements the erase moves.
            const std::int32_t id = p->instance;
            std::erase_if(pads_, [id](const Pad& q) { return q.instance == id; });
            // The stick is centred whichever pad left; if another is being tilted, its next axis
            // event sets it again.
            if (stick_ != Vec2{}) {
                stick_ = {};
                input_.setPadStick({});
            }
            Log::info("input: game pad disconnected");
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad& p = padFor(e.cbutton.which);
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // Start plays the Escape key and has its own flag, as it is no PadButton and has no
            // bit in held.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                if (down != p.startHeld) {
                    p.startHeld = down;
                    down ? input_.keyDown(Key::Escape) : input_.keyUp(Key::Escape);
                }
                break;
            }
            std::optional<PadButton> b;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    b = PadButton::South;
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    b = PadButton::East;
                    break;
                case SDL_CONTROLLER_BUTTON_X:
                    b = PadButton::West;
                    break;
                case SDL_CONTROLLER_BUTTON_Y:
                    b = PadButton::North;
                    break;
                default:
                    break;
            }
            if (!b)
                break;
            // One bit per button, numbered by the enum value; the release loop for a removed pad
            // reads the bits back the same way.
            const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(*b));
            // Only a change of state is passed on, so each padButtonDown is matched by one
            // padButtonUp.
            if (down && (p.held & bit) == 0) {
                p.held |= bit;
                input_.padButtonDown(*b);
            } else if (!down && (p.held & bit) != 0) {
                p.held &= static_cast<std::uint8_t>(~bit);
                input_.padButtonUp(*b);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad& p = padFor(e.caxis.which);
            // An event carries a single axis, so the other one is taken from what the pad last
            // reported. Axes other than the left stick's are ignored.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                p.x = e.caxis.value;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                p.y = e.caxis.value;
            } else {
                break;
            }
            updateStick(p);
            break;
        }
        default:
            break;
    }
}

const SdlEventTranslator::Finger* SdlEventTranslator::findFinger(std::int64_t touchId,
                                                                 std::int64_t fingerId) const {
    for (const Finger& f : fingers_) {
        if (f.touchId == touchId && f.fingerId == fingerId)
            return &f;
    }
    return nullptr;
}

// Hands out the lowest id no finger is using: with 1 and 3 down, the next finger becomes 2. An id
// can be reused once its finger has lifted.
int SdlEventTranslator::pointerForNewFinger(std::int64_t touchId, std::int64_t fingerId) {
    int id = 1;  // 0 is the mouse
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const Finger& f) { return f.pointerId == id; })) {
        ++id;
    }
    fingers_.push_back({touchId, fingerId, id});
    return id;
}

void SdlEventTranslator::setBackground(bool background) {
    // Minimising can report both a lost focus and a minimised window; only the first of them
    // reaches the hook.
    if (background == background_)
        return;
    // Set before the hook runs, so a hook that leads back here sees the new state.
    background_ = background;
    const auto& hook = background ? hooks_.background : hooks_.foreground;
    if (hook)
        hook();
}

void SdlEventTranslator::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            if (hooks_.quit)
                hooks_.quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setBackground(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setBackground(false);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED) {
                const Vec2 size{static_cast<float>(e.window.data1),
                                static_cast<float>(e.window.data2)};
                // SDL may send both event kinds for one resize; the second finds the size
                // unchanged and is dropped.
                if (size != windowSize_) {
                    setWindowSize(size);
                    if (hooks_.resized)
                        hooks_.resized(size);
                }
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                       e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                setBackground(true);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                       e.window.event == SDL_WINDOWEVENT_RESTORED) {
                setBackground(false);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key gives one keyDown.
            if (e.key.repeat != 0)
                break;
            const std::optional<Key> key = keyFromSdl(e.key.keysym.sym);
            if (!key)
                break;
            if (e.type == SDL_KEYDOWN) {
                input_.keyDown(*key);
                // F11 still reaches the input system as an ordinary key before the hook is called.
                if (*key == Key::F11 && hooks_.toggleFullscreen)
                    hooks_.toggleFullscreen();
            } else {
                input_.keyUp(*key);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as synthesised mouse events; the finger events carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            const Vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouseHeld_ = true;
                input_.pointerDown(0, p);
            } else if (mouseHeld_) {
                // A release counts only after a press seen here, so pointer 0 never goes up
                // without having gone down.
                mouseHeld_ = false;
                input_.pointerUp(0, p);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // Pointer 0 moves only while the button is held; plain hovering is not reported.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_)
                break;
            input_.pointerMove(0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window: x 0.5 in a window 800 wide
            // becomes 400.
            const Vec2 p{e.tfinger.x * windowSize_.x, e.tfinger.y * windowSize_.y};
            const Finger* f = findFinger(e.tfinger.touchId, e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (f != nullptr)
                    break;  // already down
                input_.pointerDown(pointerForNewFinger(e.tfinger.touchId, e.tfinger.fingerId), p);
            } else if (f != nullptr) {
                // Copied because f points into fingers_, which the erase below changes.
                const int id = f->pointerId;
                if (e.type == SDL_FINGERMOTION) {
                    input_.pointerMove(id, p);
                } else {
                    input_.pointerUp(id, p);
                    // Erased after pointerUp, so the id stays taken until the release has been
                    // delivered.
                    std::erase_if(fingers_, [&](const Finger& g) { return g.pointerId == id; });
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            handlePad(e);
            break;
        default:
            break;
    }
}

}  // namespace ew

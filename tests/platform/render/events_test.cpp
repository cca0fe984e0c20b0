// SDL events into the input system, fed as synthetic events (no window needed).
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/input/InputSystem.h"
#include "platform/render/SdlEventTranslator.h"

namespace ew::test {
namespace {

// A which of 0 stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks the mouse events SDL makes up
// from touches.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window, so x and y run from 0 to 1 here, unlike
// the pixel positions of the mouse helpers.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(bool down, SDL_Keycode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat;
    return e;
}

// For the size events SDL carries the new width and height in data1 and data2; the focus and
// minimise events leave them at 0.
SDL_Event windowEvent(Uint8 event, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// Joins a translator to the engine's input system and records what its hooks report. The hooks
// are, in order, quit, fullscreen key toggle, foreground, resize and background. The input system
// must be declared before the translator, which takes it in its constructor, and the hooks write
// to members built after the translator, so they may run only once construction is over.
class EventsTest : public RenderTest {
  protected:
    EventsTest()
        : input(engine.addSystem<InputSystem>()),
          translator(input, {1280, 720},
                     {[this] { ++quits; }, [this] { ++toggles; }, [this] { notices += "F"; },
                      [this](Vec2 s) { resizes.push_back(s); }, [this] { notices += "B"; }}) {}

    // Feeds the events, then runs a frame so the input system applies them.
    void feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events)
            translator.handle(e);
        step();
    }
    // Holds what the last frame delivered, not a running history. It is a copy, so a test can keep
    // it while it feeds more events.
    std::vector<PointerEvent> events() const {
        return {input.frameEvents().begin(), input.frameEvents().end()};
    }

    InputSystem& input;
    SdlEventTranslator translator;
    int quits = 0, toggles = 0;
    std::string notices;  // B background, F foreground, in order
    std::vector<Vec2> resizes;
};

::testing::AssertionResult is(const PointerEvent& e, PointerPhase phase, int id, Vec2 at) {
    if (e.phase == phase && e.pointerId == id && e.position == at) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pointer " << e.pointerId << " phase "
                                         << static_cast<int>(e.phase) << " at " << e.position;
}

TEST_F(EventsTest, LeftMouseButtonIsPointerZero) {
    // The first move comes before the press and is dropped; the same kind of event after the press
    // becomes a Move of pointer 0.
    feed({mouseMotion(5, 5), mouseButton(true, 100, 200), mouseMotion(110, 210)});
    auto ev = events();
    ASSERT_EQ(ev.size(), 2u) << "a move with the button up is not a finger";
    EXPECT_TRUE(is(ev[0], PointerPhase::Down, 0, {100, 200}));
    EXPECT_TRUE(is(ev[1], PointerPhase::Move, 0, {110, 210}));
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_TRUE(translator.mouseHeld());

    // The release ends the hold, so the move after it is dropped and one event remains.
    feed({mouseButton(false, 120, 220), mouseMotion(130, 230)});
    ev = events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_TRUE(is(ev[0], PointerPhase::Up, 0, {120, 220}));
    EXPECT_TRUE(input.pointers().empty());
}

TEST_F(EventsTest, OtherButtonsAndTouchMiceAreIgnored) {
    // The closing left release is from the real mouse. It sends nothing because the touch mouse's
    // press before it never counted as holding the button.
    feed({mouseButton(true, 1, 1, SDL_BUTTON_RIGHT), mouseButton(false, 1, 1, SDL_BUTTON_RIGHT),
          mouseButton(true, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          mouseMotion(2, 2, SDL_TOUCH_MOUSEID), mouseButton(false, 3, 3)});
    EXPECT_TRUE(events().empty()) << "a release without a press is not sent either";
}

TEST_F(EventsTest, FingersGetSmallReusedIdsAtWindowPixels) {
    // Ids are handed out from 1 in order of pressing, as 0 belongs to the mouse, whatever SDL's
    // own finger ids are. Positions are scaled by the window: 0.25 * 1280 = 320.
    feed({finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 77, 0.25f, 0.0f)});
    auto ev = events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_TRUE(is(ev[0], PointerPhase::Down, 1, {640, 360}));
    EXPECT_TRUE(is(ev[1], PointerPhase::Down, 2, {320, 0}));

    // Finger 9001 lifts and frees id 1 while finger 77 still holds 2, so finger 5 gets 1 within
    // the same batch. Finger 12345 has no id, so its motion is dropped.
    feed({finger(SDL_FINGERMOTION, 9001, 1.0f, 1.0f), finger(SDL_FINGERUP, 9001, 1.0f, 1.0f),
          finger(SDL_FINGERDOWN, 5, 0.0f, 0.5f), finger(SDL_FINGERMOTION, 12345, 0, 0)});
    ev = events();
    ASSERT_EQ(ev.size(), 3u) << "a finger never pressed does not move";
    EXPECT_TRUE(is(ev[0], PointerPhase::Move, 1, {1280, 720}));
    EXPECT_TRUE(is(ev[1], PointerPhase::Up, 1, {1280, 720}));
    EXPECT_TRUE(is(ev[2], PointerPhase::Down, 1, {0, 360})) << "id 1 is free again";
    // Fingers 77 and 5 are down.
    EXPECT_EQ(translator.fingersDown(), 2u);

    feed({finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f)});
    EXPECT_TRUE(events().empty()) << "a finger already down is not pressed twice";
}

TEST_F(EventsTest, KeysReachTheInputSystem) {
    feed({key(true, SDLK_ESCAPE), key(true, SDLK_a), key(true, SDLK_PRINTSCREEN)});
    EXPECT_TRUE(input.backPressed());
    EXPECT_TRUE(input.getKey(Key::A));
    EXPECT_EQ(input.getAxis(Axis::Horizontal), -1.0f);
    // The repeat must not count as a fresh press, yet the key still reads as held because no
    // release has come.
    feed({key(true, SDLK_ESCAPE, 1)});
    EXPECT_FALSE(input.getKeyDown(Key::Escape)) << "key repeats are not presses";
    EXPECT_TRUE(input.getKey(Key::Escape));
    feed({key(false, SDLK_ESCAPE), key(false, SDLK_a)});
    EXPECT_TRUE(input.getKeyUp(Key::Escape));
    EXPECT_FALSE(input.getKey(Key::A));
}

TEST_F(EventsTest, SdlKeyCodesMapToOurKeys) {
    // Several SDL codes may share one key, as both enter keys do, and the back key of a phone
    // counts as Escape. Codes with no counterpart give nullopt.
    const struct {
        SDL_Keycode code;
        std::optional<Key> key;
    } cases[] = {
        {SDLK_a, Key::A},
        {SDLK_z, Key::Z},
        {SDLK_0, Key::Num0},
        {SDLK_9, Key::Num9},
        {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},
        {SDLK_LEFT, Key::Left},
        {SDLK_UP, Key::Up},
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_AC_BACK, Key::Escape},
        {SDLK_SPACE, Key::Space},
        {SDLK_LSHIFT, Key::LeftShift},
        {SDLK_RCTRL, Key::RightControl},
        {SDLK_F13, std::nullopt},
        {SDLK_CAPSLOCK, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdlEventTranslator::keyFromSdl(c.code), c.key) << SDL_GetKeyName(c.code);
    }
}

TEST_F(EventsTest, WindowEventsGoToTheirHooks) {
    // Of these three events only the first press counts: neither the release nor the repeat
    // toggles again.
    feed({key(true, SDLK_F11), key(false, SDLK_F11), key(true, SDLK_F11, 1)});
    EXPECT_EQ(toggles, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    feed({quit});
    EXPECT_EQ(quits, 1);

    // SDL can report one change of size through both events, so the second is dropped because the
    // size it carries is already known.
    feed({windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600),
          windowEvent(SDL_WINDOWEVENT_RESIZED, 800, 600)});
    ASSERT_EQ(resizes.size(), 1u) << "the same size twice is one change";
    EXPECT_EQ(resizes[0], (Vec2{800, 600}));
    EXPECT_EQ(input.screenSize(), (Vec2{800, 600}));
    EXPECT_EQ(Camera::screenSize(), (Vec2{800, 600}));
    // Fingers are scaled by the new size from now on: 0.5 * 800 = 400 and 0.5 * 600 = 300.
    feed({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    EXPECT_TRUE(is(events().at(0), PointerPhase::Down, 1, {400, 300}));
}

// Leaving the window (focus lost, minimised, the system's notice) sends the background notice
// once; coming back sends the foreground notice once, whatever mix of events carries it.
TEST_F(EventsTest, LeavingAndReturningSendOneNoticeEach) {
    SDL_Event willLeave{}, didReturn{};
    willLeave.type = SDL_APP_WILLENTERBACKGROUND;
    didReturn.type = SDL_APP_DIDENTERFOREGROUND;
    const SDL_Event lost = windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const SDL_Event gained = windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    const SDL_Event minimised = windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    const SDL_Event restored = windowEvent(SDL_WINDOWEVENT_RESTORED);
    // A translator starts out as present, so a return with no leaving before it is silent. In the
    // row that leaves twice, the first loss gives B, the second loss and the minimise add nothing,
    // the first gain gives F and the second gain adds nothing.
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        const char* notices;
    } cases[] = {
        {"focus away and back", {lost, gained}, "BF"},
        {"minimised and restored", {minimised, restored}, "BF"},
        {"minimise takes the focus too", {lost, minimised, restored, gained}, "BF"},
        {"the system's notices", {willLeave, didReturn}, "BF"},
        {"focus at start is no return", {gained}, ""},
        {"restored from maximised is no return", {restored}, ""},
        {"left twice, back once", {lost, lost, minimised, gained, gained}, "BF"},
        {"away, back, away", {lost, gained, lost}, "BFB"},
    };
    for (const auto& c : cases) {
        // Each row gets a translator of its own, since the last row ends away and such state must
        // not leak into another case. The quit, toggle and resize hooks stay empty because no row
        // sends their events.
        SdlEventTranslator t(input, {1280, 720},
                             {{}, {}, [this] { notices += "F"; }, {}, [this] { notices += "B"; }});
        notices.clear();
        // No frame is run here: the notices come straight from handle, not through the input
        // system.
        for (const SDL_Event& e : c.events)
            t.handle(e);
        EXPECT_EQ(notices, c.notices) << c.name;
    }
}

}  // namespace
}  // namespace ew::test

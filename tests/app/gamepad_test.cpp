// A game pad through the window's event translator and the pad relay, fed synthetic SDL game
// controller events: each button and the stick reach the level's relays and buttons, as the
// mouse and keys do.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "LevelControlsTest.h"
#include "app/GamepadRelay.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonController.h"
#include "dragon/TapToShootScript.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/SdlEventTranslator.h"
#include "scenes/LevelScene.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace app {
namespace {

// Shared by the button, stick and removal events, so the removal names the same pad that did the
// pressing.
constexpr SDL_JoystickID kPad = 3;

// SDL_Event is a union: the type says which member is valid, so both it and the matching cbutton
// fields are filled in after zeroing.
SDL_Event button(bool down, Uint8 which) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = kPad;
    e.cbutton.button = which;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The value is a signed 16-bit deflection. SDL counts downwards on the vertical axis, so a
// negative LEFTY means the stick is pushed up.
SDL_Event axis(Uint8 which, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPad;
    e.caxis.axis = which;
    e.caxis.value = value;
    return e;
}

SDL_Event unplugged() {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = kPad;
    return e;
}

// Adds a pad to the level fixture: SDL events go through the translator into the engine's input
// system, and the relay acts before each frame. The base SetUp has to come first, since the input
// system is taken from its engine.
class Gamepad : public LevelControlsTest {
  protected:
    void SetUp() override {
        LevelControlsTest::SetUp();
        input = ew::InputSystem::of(t.engine());
        ASSERT_NE(input, nullptr);
        translator = std::make_unique<ew::SdlEventTranslator>(*input, ew::Vec2{1280, 720});
    }
    // The events, then `frames` frames with the relay before each, as the run loop has it.
    void pad(std::initializer_list<SDL_Event> events, int frames = 2) {
        // The whole list is handled before the first frame, so its events arrive together. An
        // empty list simply lets frames pass.
        for (const SDL_Event& e : events)
            translator->handle(e);
        for (int i = 0; i < frames; ++i) {
            relay.beforeFrame(t.engine());
            t.step();
        }
    }
    // Down and up get two frames each, so the game sees the button held before it is let go.
    void press(Uint8 b) { pad({button(true, b)}, 2), pad({button(false, b)}, 2); }
    void toGroundPart() {
        lm->ChangeMode();
        pad({}, 2);
    }

    ew::InputSystem* input = nullptr;
    std::unique_ptr<ew::SdlEventTranslator> translator;
    GamepadRelay relay;
};

TEST_F(Gamepad, TranslatorMapsButtonsStickAndStart) {
    using ew::PadButton;
    // Each row gives the events and the complete state expected after them. The row at -19660 fits
    // a dead zone of 6553 with the rest rescaled from its edge: (19660 - 6553) / (32767 - 6553) =
    // 13107 / 26214 = 0.5. That is also why 6000 reads as zero.
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<PadButton> held;
        ew::Vec2 stick;
        bool escape;
    } cases[] = {
        {"A is south", {button(true, SDL_CONTROLLER_BUTTON_A)}, {PadButton::South}, {}, false},
        {"B is east", {button(true, SDL_CONTROLLER_BUTTON_B)}, {PadButton::East}, {}, false},
        {"X is west", {button(true, SDL_CONTROLLER_BUTTON_X)}, {PadButton::West}, {}, false},
        {"Y is north", {button(true, SDL_CONTROLLER_BUTTON_Y)}, {PadButton::North}, {}, false},
        {"Start is the back key", {button(true, SDL_CONTROLLER_BUTTON_START)}, {}, {}, true},
        {"stick full up", {axis(SDL_CONTROLLER_AXIS_LEFTY, -32767)}, {}, {0, 1}, false},
        {"stick full right", {axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)}, {}, {1, 0}, false},
        {"inside the dead zone", {axis(SDL_CONTROLLER_AXIS_LEFTX, 6000)}, {}, {0, 0}, false},
        {"halfway past the dead zone",
         {axis(SDL_CONTROLLER_AXIS_LEFTX, -19660)},
         {},
         {-0.5f, 0},
         false},
        {"other axes count for nothing", {axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767)}, {}, {}, false},
        {"pulled out while held: let go",
         {button(true, SDL_CONTROLLER_BUTTON_A), button(true, SDL_CONTROLLER_BUTTON_START),
          axis(SDL_CONTROLLER_AXIS_LEFTY, 32767), unplugged()},
         {},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new input system and translator per case, so nothing held in one row carries over into
        // the next.
        ew::InputSystem fresh;
        ew::SdlEventTranslator tr(fresh, {1280, 720});
        for (const SDL_Event& e : c.events)
            tr.handle(e);
        t.step();  // a frame of this engine's clock, so the input applies
        fresh.frameBegin(t.engine());
        // Goes through the whole range of pad buttons, so a press that also sets a wrong button
        // fails too.
        for (std::size_t b = 0; b < ew::kPadButtonCount; ++b) {
            const auto button = static_cast<PadButton>(b);
            const bool want = std::find(c.held.begin(), c.held.end(), button) != c.held.end();
            EXPECT_EQ(fresh.getPadButton(button), want) << b;
        }
        EXPECT_NEAR(fresh.padStick().x, c.stick.x, 0.01f);
        EXPECT_NEAR(fresh.padStick().y, c.stick.y, 0.01f);
        EXPECT_EQ(fresh.getKey(ew::Key::Escape), c.escape);
    }
}

TEST_F(Gamepad, SouthShootsWhereTheStickAims) {
    auto& shooter = onFlyer<game::TapToShootScript>();
    // Without this precondition the later check that canShoot is false could pass with no shot
    // fired.
    ASSERT_TRUE(shooter.canShoot);
    pad({axis(SDL_CONTROLLER_AXIS_LEFTY, 20000)});  // aim a little behind the middle
    press(SDL_CONTROLLER_BUTTON_A);
    // The shot does not have to come on the press itself: up to 30 more frames may pass, and the
    // loop stops once canShoot drops.
    for (int i = 0; i < 30 && shooter.canShoot; ++i)
        pad({}, 1);
    EXPECT_FALSE(shooter.canShoot) << "no fireball left the mouth";
    EXPECT_NE(t->findObject("Fireball"), nullptr);
}

TEST_F(Gamepad, NorthSwitchesTheBreathAndSouthHeldAimsIt) {
    auto& breath = onFlyer<game::DragToBreatheFireScript>();
    // The breath has to be switched on first; South held down is then expected to aim it, where in
    // the test above it shot a fireball.
    press(SDL_CONTROLLER_BUTTON_Y);
    ASSERT_TRUE(breath.breathFireEnabled);
    pad({button(true, SDL_CONTROLLER_BUTTON_A)}, 4);
    // Sweeps the stick from left to right in 11 positions of two frames each, so the held finger
    // drags instead of resting in one place. The counter leaves the loop at 24000, still within
    // Sint16.
    for (Sint16 x = -20000; x <= 20000; x += 4000)
        pad({axis(SDL_CONTROLLER_AXIS_LEFTX, x)}, 2);
    EXPECT_TRUE(breath.canRaycast) << "the held finger never aimed the breath";
    pad({button(false, SDL_CONTROLLER_BUTTON_A)}, 3);
    EXPECT_FALSE(breath.canRaycast);
}

TEST_F(Gamepad, EastArmsTheDiveInFlight) {
    auto& dive = onFlyer<game::DiveAttackScript>();
    press(SDL_CONTROLLER_BUTTON_B);
    // Accepts two outcomes: the dive is armed, or the dragon has already stopped cruising in the
    // four frames that press() takes.
    EXPECT_TRUE(dive.canDiveAttack || !dive.cruising());
}

TEST_F(Gamepad, StartPausesAndResumesAsTheBackKey) {
    game::GameHandler* h = game::GameHandler::instance();
    ASSERT_NE(h, nullptr);
    // One full press, down and up, toggles the panel once. If the release counted as well, the
    // panel would be closed again by the first check.
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(h->PausePanel->activeSelf());
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(h->PausePanel->activeSelf());
}

TEST_F(Gamepad, OnTheGroundTheStickWalksAndTheButtonsAttack) {
    toGroundPart();
    // Full up is -32767 from SDL but +1 on the Vertical axis, so the sign is turned on the way.
    // Horizontal has to stay at rest.
    pad({axis(SDL_CONTROLLER_AXIS_LEFTY, -32767)}, 3);
    EXPECT_NEAR(input->getAxis(ew::Axis::Vertical), 1, 0.02f);
    EXPECT_NEAR(input->getAxis(ew::Axis::Horizontal), 0, 0.02f);
    // A pad pulled out mid-walk lets go of the stick at once.
    pad({unplugged()}, 3);
    EXPECT_NEAR(input->getAxis(ew::Axis::Vertical), 0, 0.02f);

    // Looked up after the change to the ground part, whose player carries this controller.
    auto& dragon = *lm->TPSPlayer->getComponent<game::DragonController>();
    const struct {
        Uint8 button;
        // A pointer to member lets the table name a hit box before there is a dragon's
        // HitColliders to read it from.
        ew::Ref<ew::Collider> game::HitBoxes::*hitBox;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_B, &game::HitBoxes::BiteHitbox},
        {SDL_CONTROLLER_BUTTON_X, &game::HitBoxes::TailHitBox},
        {SDL_CONTROLLER_BUTTON_Y, &game::HitBoxes::fireBreathTrigger},
    };
    for (const auto& c : cases) {
        pad({}, 180);  // past the cool-down and the previous attack
        // Shows that the previous attack is over, so canAttack turning false below is the work of
        // this row's button.
        ASSERT_TRUE(dragon.canAttack);
        pad({button(true, c.button)}, 2);
        EXPECT_FALSE(dragon.canAttack) << int(c.button);
        EXPECT_TRUE((dragon.HitColliders.*c.hitBox)->enabled()) << int(c.button);
        // Lets go before the next row, so that its attack starts with no earlier button still
        // down.
        pad({button(false, c.button)}, 1);
    }
}

// aimPoint is static and needs no engine. The stick at rest gives x = 640, half of 1280. Full tilt
// up or right moves the point that way but keeps it strictly inside the screen's edge; screen y
// grows downwards, so up means a smaller y.
TEST(GamepadAim, TheStickSpansTheScreenAroundItsMiddle) {
    const ew::Vec2 screen{1280, 720};
    const ew::Vec2 rest = GamepadRelay::aimPoint({}, screen);
    EXPECT_NEAR(rest.x, 640, 0.01f);
    const ew::Vec2 up = GamepadRelay::aimPoint({0, 1}, screen);
    const ew::Vec2 right = GamepadRelay::aimPoint({1, 0}, screen);
    EXPECT_LT(up.y, rest.y);
    EXPECT_GT(up.y, 0);
    EXPECT_GT(right.x, rest.x);
    EXPECT_LT(right.x, screen.x);
}

}  // namespace
}  // namespace app

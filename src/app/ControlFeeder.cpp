/*
 * Turns one frame of wanted control into pointer presses, moves and releases on the engine's input
 * system. The constructor looks up the scene's controls by name, and each feed call then compares
 * what is asked for with the fingers already down, as remembered in Elements, and sends what
 * differs. For the dragon it serves the ground area first, then the button clicks, then the
 * joystick; for driving it hands the pedal and the steering choice to Elements::hold. The
 * remembered positions matter as much as the flags, since a finger is released where it last was.
 * With no input system, feeding and releasing do nothing.
 */
#include "app/ControlFeeder.h"

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"

namespace app {

namespace {

using ew::Vec2;

// Press and release go out in the same call, so a click leaves no finger down to remember. A
// missing or inactive button is skipped, because its centre may lie over some other control.
void click(ew::InputSystem& input, int finger, const ew::ui::UIRect* rect) {
    if (rect == nullptr || !rect->object().activeInHierarchy())
        return;
    const Vec2 at = rect->screenCenter();
    input.pointerDown(finger, at);
    input.pointerUp(finger, at);
}

// A finger that stays on one of a few buttons, as on a pedal: `choice` names the button (0 none).
struct HeldFinger {
    int id = 0;
    int choice = 0;
    // Kept apart from `choice`, which may name a button that was missing or inactive and so was
    // never pressed.
    bool down = false;
    Vec2 at;
};

}  // namespace

// The references are read again through get() at each use, and a null result is treated as a
// control that this scene does not have.
struct ControlFeeder::Elements {
    ew::InputSystem* input = nullptr;
    ew::ui::EventSystem* ui = nullptr;
    ew::Ref<ew::Object> groundArea;
    ew::Ref<ew::ui::UIRect> fire, dive, bite, tail, breath, joystick;
    ew::Ref<ew::ui::Joystick> stick;
    // `holdAt` has meaning only while `holding` is true; `stickHeld` and `stickAt` below pair up
    // the same way.
    bool holding = false;
    Vec2 holdAt;
    bool stickHeld = false;
    Vec2 stickAt;
    ControlFingers fingers;
    // Driving scene.
    ew::Ref<ew::ui::UIRect> forwardPedal, reversePedal, steerLeft, steerRight;
    HeldFinger pedal, steering;

    void lift(HeldFinger& f) {
        if (f.down)
            input->pointerUp(f.id, f.at);
        // The choice is cleared even when nothing was down, so the next non-zero choice counts as
        // a change and presses again.
        f.down = false;
        f.choice = 0;
    }
    // Moves the finger to the button `choice` names, pressing it there; 0 lifts it.
    void hold(HeldFinger& f, int choice, const ew::ui::UIRect* button) {
        // An unchanged choice sends nothing, which is what keeps a pedal down over many frames
        // after a single press.
        if (choice == f.choice)
            return;
        // One finger id serves both buttons of a pair, so the old press has to end first: throttle
        // 1 to -1 gives an up on the forward pedal, then a down on the reverse pedal. The new
        // choice is stored after this because lift() resets it to 0.
        lift(f);
        f.choice = choice;
        if (button == nullptr || !button->object().activeInHierarchy())
            return;
        f.at = button->screenCenter();
        input->pointerDown(f.id, f.at);
        f.down = true;
    }
};

ControlFeeder::ControlFeeder(ew::Engine& engine, ControlFingers fingers)
    : e_(std::make_unique<Elements>()) {
    e_->fingers = fingers;
    e_->pedal.id = fingers.pedal;
    e_->steering.id = fingers.steering;
    e_->input = ew::InputSystem::of(engine);
    e_->ui = ew::ui::EventSystem::of(engine);
    // Without a UI the references stay empty, and the feed methods then treat each button and the
    // stick as absent.
    if (e_->ui == nullptr)
        return;
    auto find = [this](const char* name) {
        return ew::Ref<ew::ui::UIRect>(e_->ui->findElement(name));
    };
    // Kept as an object rather than a rectangle, since onGroundArea() compares it with the object
    // that the UI reports under a point.
    if (ew::ui::UIRect* ground = e_->ui->findElement("GroundArea"))
        e_->groundArea = ground->object();
    e_->fire = find("FireButton");
    e_->dive = find("DiveButton");
    e_->bite = find("BiteButton");
    e_->tail = find("TailButton");
    e_->breath = find("BreathButton");
    e_->joystick = find("Joystick");
    if (ew::ui::UIRect* j = e_->joystick.get())
        e_->stick = j->object().getComponent<ew::ui::Joystick>();
    e_->forwardPedal = find("ForwardPedal");
    e_->reversePedal = find("ReversePedal");
    e_->steerLeft = find("SteerLeft");
    e_->steerRight = find("SteerRight");
}

// Defined here because Elements is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
ControlFeeder::~ControlFeeder() = default;

bool ControlFeeder::onGroundArea(Vec2 screenPx) const {
    if (e_->ui == nullptr || !e_->groundArea)
        return false;
    const Vec2 screen = e_->input != nullptr ? e_->input->screenSize() : Vec2{1280, 720};
    // The far edges are outside: on a screen 1280 wide, x = 1279.5 passes and x = 1280 does not.
    if (screenPx.x < 0 || screenPx.y < 0 || screenPx.x >= screen.x || screenPx.y >= screen.y)
        return false;
    // The ground area itself must be the element found, so a point where the UI reports another
    // control gives false.
    return e_->ui->elementAt(screenPx) == e_->groundArea.get();
}

void ControlFeeder::releaseAll() {
    ew::InputSystem* input = e_->input;
    if (input == nullptr)
        return;
    if (e_->holding)
        input->pointerUp(e_->fingers.ground, e_->holdAt);
    if (e_->stickHeld)
        input->pointerUp(e_->fingers.stick, e_->stickAt);
    // Clearing the flags makes a second call harmless and lets the next feed press afresh.
    e_->holding = false;
    e_->stickHeld = false;
    e_->lift(e_->pedal);
    e_->lift(e_->steering);
}

void ControlFeeder::feed(const DragonControl& c) {
    ew::InputSystem* input = e_->input;
    if (input == nullptr)
        return;
    Elements& e = *e_;

    // Finger 0 on the ground area: a tap lifts a held finger first, so the relay sees the drag
    // end and then a fresh press and release.
    if (c.tap) {
        if (e.holding)
            input->pointerUp(e.fingers.ground, e.holdAt);
        e.holding = false;
        input->pointerDown(e.fingers.ground, *c.tap);
        input->pointerUp(e.fingers.ground, *c.tap);
    } else if (c.hold) {
        if (!e.holding) {
            // Press a little below the aim and move onto it: the move passes the drag threshold,
            // so the breath has its drag record in the same frame.
            const float threshold = e.ui != nullptr ? e.ui->dragThreshold : 10.0f;
            // Screen y grows downwards, so adding goes below the aim. With a threshold of 10 the
            // press lands 40 pixels away; if that point is off the ground area, the same distance
            // above is used instead.
            Vec2 press = *c.hold + Vec2{0, threshold * 4};
            if (!onGroundArea(press))
                press = *c.hold - Vec2{0, threshold * 4};
            input->pointerDown(e.fingers.ground, press);
            input->pointerMove(e.fingers.ground, *c.hold);
            e.holding = true;
        } else if (ew::distance(*c.hold, e.holdAt) > 0.5f) {
            input->pointerMove(e.fingers.ground, *c.hold);
        }
        e.holdAt = *c.hold;
    } else if (e.holding) {
        input->pointerUp(e.fingers.ground, e.holdAt);
        e.holding = false;
    }

    // The buttons share one finger id, which works for several in one frame because each click is
    // released before the next begins.
    if (c.fireButton)
        click(*input, e.fingers.click, e.fire.get());
    if (c.diveButton)
        click(*input, e.fingers.click, e.dive.get());
    if (c.bite)
        click(*input, e.fingers.click, e.bite.get());
    if (c.tail)
        click(*input, e.fingers.click, e.tail.get());
    if (c.breath)
        click(*input, e.fingers.click, e.breath.get());

    // Finger 1 on the stick: down at its centre, then out to the deflection.
    const ew::ui::UIRect* stick = e.joystick.get();
    const bool stickShown = stick != nullptr && stick->object().activeInHierarchy();
    // The limit is on the squared length, so deflections up to 0.01 count as a stick at rest.
    const bool deflected = c.stick.lengthSquared() > 1e-4f;
    if (stickShown && deflected) {
        const ew::ui::Layout layout = ew::ui::layoutOf(stick->object());
        const Vec2 centre = layout.screenRect().center();
        const ew::ui::Joystick* j = e.stick.get();
        const float radius = j != nullptr ? j->radius : 100.0f;
        Vec2 v = c.stick;
        // Longer input is cut to the unit circle: (1, 1) becomes about (0.71, 0.71), while shorter
        // input keeps its strength.
        if (v.lengthSquared() > 1)
            v = v.normalized();
        const float reach = radius * layout.toScreen.scale.x;
        // Stick y is positive upwards and screen y downwards, hence the sign change. With radius
        // 100 and scale 1.5 the reach is 150, so (0, 1) puts the finger 150 pixels above the
        // centre.
        const Vec2 at = centre + Vec2{v.x, -v.y} * reach;
        const bool fresh = !e.stickHeld;
        if (fresh) {
            input->pointerDown(e.fingers.stick, centre);
            e.stickHeld = true;
        }
        // A fresh press sends its move regardless of distance, since `stickAt` may still hold a
        // nearby point from an earlier push.
        if (fresh || ew::distance(at, e.stickAt) > 0.25f)
            input->pointerMove(e.fingers.stick, at);
        e.stickAt = at;
    } else if (e.stickHeld) {
        // Reached when the stick returns to rest and also when the joystick is hidden while held.
        input->pointerUp(e.fingers.stick, e.stickAt);
        e.stickHeld = false;
    }
}

void ControlFeeder::feed(const DrivingControl& c) {
    if (e_->input == nullptr)
        return;
    Elements& e = *e_;
    const ew::ui::UIRect* pedal = nullptr;
    if (c.throttle > 0)
        pedal = e.forwardPedal.get();
    else if (c.throttle < 0)
        pedal = e.reversePedal.get();
    // The throttle value itself is the remembered choice, and 0 comes with a null button and only
    // lifts. Pedal and steering use separate fingers, so both can be held at once.
    e.hold(e.pedal, c.throttle, pedal);
    const ew::ui::UIRect* steer = nullptr;
    if (c.steer < 0)
        steer = e.steerLeft.get();
    else if (c.steer > 0)
        steer = e.steerRight.get();
    e.hold(e.steering, c.steer, steer);
}

}  // namespace app

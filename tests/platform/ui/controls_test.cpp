/*
 * Checks the event list and the controls built on it: button, toggle, slider and joystick. The
 * first tests call the event directly, while the control tests mostly queue finger input, run a
 * frame and read the resulting value, visuals or notices. Joystick results are read from the input
 * system's axes, so those tests cover the way from finger to stick to axis, including its rank
 * against keys and overrides. Expected numbers assume the default screen, where one canvas unit is
 * one pixel, unless a test sets another size.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Joystick.h"

namespace ew::ui::test {
namespace {

// --- UIEvent ---

TEST(UIEventTest, ListenersRunInOrderAndTakeArguments) {
    UIEvent<int> e;
    std::string log;
    e.addListener([&log](int v) { log += "a" + std::to_string(v); });
    // Only this id is kept, because removal goes by id and the lambda itself cannot be looked up.
    const auto b = e.addListener([&log](int v) { log += "b" + std::to_string(v); });
    e.invoke(1);
    e.removeListener(b);
    e.invoke(2);
    EXPECT_EQ(log, "a1b1a2");
    EXPECT_EQ(e.listenerCount(), 1u);
    e.removeAllListeners();
    e.invoke(3);
    EXPECT_EQ(log, "a1b1a2");
}

TEST(UIEventTest, ChangesWhileRunningAreSafe) {
    UIEvent<> e;
    std::string log;
    // Captured by reference and filled in below, before the first run, so the first listener
    // removes the real id.
    UIEvent<>::ListenerId later = 0;
    e.addListener([&] {
        log += "a";
        e.removeListener(later);  // not called in this run either
        // Added while running: waits for the next run. Adding many forces the list to grow,
        // which must not move the listener that is running.
        for (int i = 0; i < 32; ++i)
            e.addListener([&log] { log += "n"; });
    });
    later = e.addListener([&log] { log += "x"; });
    // Drops the 32 listeners added earlier in this run as well as itself while it is still
    // executing, so the second run adds nothing to the log.
    e.addListener([&] {
        log += "c";
        e.removeAllListeners();
    });
    e.invoke();
    EXPECT_EQ(log, "ac");
    EXPECT_EQ(e.listenerCount(), 0u) << "removeAll also dropped those added in the run";
    e.invoke();
    EXPECT_EQ(log, "ac");

    UIEvent<> f;
    int runs = 0;
    f.addListener([&] {
        if (++runs == 1)
            f.addListener([&runs] { runs += 10; });
    });
    f.invoke();
    EXPECT_EQ(runs, 1);
    f.invoke();
    // The first run counts 1 and adds a listener; the second counts 2 and then adds 10, which
    // makes 12.
    EXPECT_EQ(runs, 12);
}

// --- Button, Toggle, Slider ---

class ControlsTest : public UiTest {};

TEST_F(ControlsTest, ProgrammaticClickObeysInteractable) {
    Button& b = box(canvas.object(), "B", {0, 0, 10, 10}).object().addComponent<Button>();
    int clicks = 0;
    b.onClick.addListener([&clicks] { ++clicks; });
    b.click();
    b.interactable = false;
    b.click();
    b.onClick.invoke();  // the plain event runs whatever the state
    b.interactable = true;
    b.object().setActive(false);
    b.click();
    // The first `click()` and the direct `invoke()` count; the clicks while not interactable and
    // while inactive do not.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsCheckmark) {
    UIRect& r = box(canvas.object(), "Sound", {0, 0, 100, 100});
    r.object().addComponent<Image>();
    Image& mark = imageBox(r.object(), "Check", {10, 10, 80, 80});
    // The tap point (50, 50) lies on the check, so without this the check would be hit in place of
    // the toggle's own image.
    mark.raycastTarget = false;
    Toggle& t = r.object().addComponent<Toggle>();
    t.checkmark = Ref<Graphic>(&mark);
    std::vector<bool> changes;
    t.onValueChanged.addListener([&changes](bool on) { changes.push_back(on); });

    // The toggle starts on, so the first tap turns it off.
    tap({50, 50});
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(mark.enabled());
    tap({50, 50});
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(mark.enabled());
    // Updates the checkmark like a normal change but leaves `changes` alone, which is why only the
    // two taps appear there at the end.
    t.setIsOnWithoutNotify(false);
    EXPECT_FALSE(mark.enabled());
    t.setIsOn(false);  // no change, no notice
    t.interactable = false;
    tap({50, 50});
    EXPECT_FALSE(t.isOn());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(ControlsTest, SliderValueIsClampedRoundedAndNotifiedOnChange) {
    Slider& s = box(canvas.object(), "S", {0, 0, 10, 10}).object().addComponent<Slider>();
    std::vector<float> seen;
    s.onValueChanged.addListener([&seen](float v) { seen.push_back(v); });
    s.minValue = 0;
    s.maxValue = 10;
    struct Case {
        bool whole;
        float in, out;
    };
    // Each result differs from the one before it, so each case gives exactly one notice.
    // Reordering the rows could put equal results side by side and shorten `seen`. NAN ends at the
    // minimum.
    const Case cases[] = {
        {false, 2.5f, 2.5f}, {false, -1, 0},  {false, 12, 10},
        {true, 2.4f, 2},     {true, 2.6f, 3}, {false, NAN, 0},
    };
    for (const Case& c : cases) {
        s.wholeNumbers = c.whole;
        s.setValue(c.in);
        EXPECT_EQ(s.value(), c.out) << c.in;
    }
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 0, 10, 2, 3, 0}));
    seen.clear();
    s.setValue(0);  // unchanged
    s.setValueWithoutNotify(4);
    EXPECT_TRUE(seen.empty());
    // (4 - 0) / (10 - 0) = 0.4, with the range set above.
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.4f);
}

TEST_F(ControlsTest, SliderFollowsTheFinger) {
    UIRect& r = box(canvas.object(), "Opacity", {100, 100, 400, 40});
    r.object().addComponent<Image>();
    Slider& s = r.object().addComponent<Slider>();
    UIRect& fill = box(r.object(), "Fill", {0, 0, 0, 0});
    // The fill has no size of its own, so the 100 px measured below come from the slider.
    fill.sizeDelta = {};
    s.fillRect = Ref<UIRect>(&fill);

    // The bar runs from x 100 to 500, so a press at 200 gives (200 - 100) / 400 = 0.25 without any
    // move.
    input.pointerDown(0, {200, 120});
    step();
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
    EXPECT_NEAR(fill.screenRect().width, 100, 1e-3) << "the fill reaches the value";
    input.pointerMove(0, {400, 130});
    step();
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    // The finger has left the bar but still drives it: (900 - 100) / 400 = 2 is clamped to 1.
    input.pointerMove(0, {900, 130});  // beyond the end
    step();
    EXPECT_FLOAT_EQ(s.value(), 1);
    input.pointerUp(0, {900, 130});
    step();

    // The same point that gave 0.25 now counts from the right end: 1 - 0.25 = 0.75.
    s.direction = SliderDirection::RightToLeft;
    tap({200, 120});
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    s.interactable = false;
    // Would give 1 - 0.875 = 0.125 if the slider still reacted.
    tap({450, 120});
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
}

// --- Joystick ---

// A 200x200 stick centred at (200, 520) with radius 100 and a knob child.
class JoystickTest : public UiTest {
  public:
    JoystickTest() {
        UIRect& r = box(canvas.object(), "Joystick", {100, 420, 200, 200});
        r.object().addComponent<Image>();
        stick = &r.object().addComponent<Joystick>();
        knob = &makeElement(r.object(), "Knob", {.size = {80, 80}});
        // Presses at the centre land on the knob's area, so it must let them through to the
        // stick's image.
        knob->object().addComponent<Image>().raycastTarget = false;
        stick->radius = 100;
        step();  // start: the stick finds its knob
    }
    // Computed on each call, because the place on screen changes with the screen size.
    Vec2 centre() const { return stick->object().getComponent<UIRect>()->screenCenter(); }
    float h() const { return input.getAxis(Axis::Horizontal); }
    float v() const { return input.getAxis(Axis::Vertical); }
    Joystick* stick;
    UIRect* knob;
};

TEST_F(JoystickTest, DeflectionFeedsTheAxes) {
    struct Case {
        const char* name;
        Vec2 offset;  // screen px from the centre
        float h, v;
    };
    // Offsets are divided by the radius of 100, and vertical is negated because screen y grows
    // downwards. On the diagonal, (200, -200) is about 282.8 long, so it is shortened to length
    // 100 and gives 0.7071 on both axes.
    const Case cases[] = {
        {"centre", {0, 0}, 0, 0},
        {"half right", {50, 0}, 0.5f, 0},
        {"small move below the drag threshold", {5, 0}, 0.05f, 0},
        {"up is positive", {0, -30}, 0, 0.3f},
        {"down and left", {-40, 60}, -0.4f, -0.6f},
        {"clamped to the rim", {300, 0}, 1, 0},
        {"clamped on a diagonal", {200, -200}, 0.70710677f, 0.70710677f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.pointerDown(0, centre());
        // Press and move share a frame, and a 5 px move already counts: the stick does not wait
        // for a drag to begin.
        input.pointerMove(0, centre() + c.offset);
        step();
        EXPECT_TRUE(stick->held());
        EXPECT_NEAR(h(), c.h, 1e-5);
        EXPECT_NEAR(v(), c.v, 1e-5);
        EXPECT_NEAR(knob->anchoredPosition.x, c.h * 100, 1e-3);
        EXPECT_NEAR(knob->anchoredPosition.y, -c.v * 100, 1e-3) << "the knob moves with y down";
        input.pointerUp(0, centre() + c.offset);
        step();
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(knob->anchoredPosition, Vec2(0, 0)) << "recentred";
    }
}

TEST_F(JoystickTest, KeyboardWhenNotHeld) {
    // The key is never released, so the axis can fall back to 1 once the finger lifts.
    input.keyDown(Key::D);
    step();
    EXPECT_EQ(h(), 1);
    input.pointerDown(0, centre());
    step();
    EXPECT_EQ(h(), 0) << "a held stick at rest wins over the keys";
    input.pointerUp(0, centre());
    step();
    EXPECT_EQ(h(), 1);
    EXPECT_EQ(v(), 0);
}

TEST_F(JoystickTest, OverrideWinsOverTheStick) {
    input.setAxisOverride(Axis::Vertical, -1);
    input.pointerDown(0, centre() + Vec2{0, -50});
    step();
    EXPECT_EQ(v(), -1);
    input.clearAxisOverride(Axis::Vertical);
    // No new pointer input is queued: the stick kept its deflection of 50 / 100 under the
    // override.
    step();
    EXPECT_FLOAT_EQ(v(), 0.5f);
}

TEST_F(JoystickTest, RadiusIsInReferencePixels) {
    // The scale becomes 1080 / 720 = 1.5, so the radius of 100 spans 150 screen px and 75 px is
    // half of it. The knob moves in canvas units, hence 50 rather than 75.
    input.setScreenSize({1920, 1080});
    input.pointerDown(0, centre() + Vec2{75, 0});
    step();
    EXPECT_FLOAT_EQ(h(), 0.5f);
    EXPECT_FLOAT_EQ(knob->anchoredPosition.x, 50);
}

TEST_F(JoystickTest, HidingTheStickReleasesIt) {
    input.pointerDown(0, centre() + Vec2{80, 0});
    step();
    EXPECT_FLOAT_EQ(h(), 0.8f);
    stick->object().setActive(false);
    // Checked before any frame runs: deactivation itself has to clear the axis, or a hidden stick
    // would keep steering.
    EXPECT_EQ(h(), 0);
    EXPECT_FALSE(stick->held());
    // The finger is still down in the input system; its later events must not take hold of the
    // hidden stick again.
    input.pointerMove(0, centre() + Vec2{90, 0});
    input.pointerUp(0, centre());
    step();
    EXPECT_EQ(h(), 0);
}

TEST_F(JoystickTest, ASecondFingerDoesNotTakeAHeldStick) {
    input.pointerDown(0, centre() + Vec2{50, 0});
    input.pointerDown(1, centre() + Vec2{-50, 0});
    step();
    EXPECT_FLOAT_EQ(h(), 0.5f);
    EXPECT_EQ(stick->pointerId(), 0);
    // Neither the move nor the release of finger 1 may touch a stick that belongs to finger 0.
    input.pointerMove(1, centre() + Vec2{-90, 0});
    input.pointerUp(1, centre());
    step();
    EXPECT_FLOAT_EQ(h(), 0.5f);
    EXPECT_TRUE(stick->held());
    input.pointerUp(0, centre());
    step();
    EXPECT_FALSE(stick->held());
}

TEST_F(JoystickTest, DeadZone) {
    stick->deadZone = 0.2f;
    input.pointerDown(0, centre() + Vec2{15, 0});
    step();
    EXPECT_EQ(h(), 0);
    input.pointerMove(0, centre() + Vec2{25, 0});
    step();
    // Past the dead zone the deflection is passed on unscaled: 25 / 100 stays 0.25, while 0.15
    // falls inside the zone and reads 0.
    EXPECT_FLOAT_EQ(h(), 0.25f);
}

TEST_F(JoystickTest, AButtonNextToTheStickWorksWhileItIsHeld) {
    UIRect& r = box(canvas.object(), "Bite", {1100, 500, 100, 100});
    r.object().addComponent<Image>();
    int bites = 0;
    r.object().addComponent<Button>().onClick.addListener([&bites] { ++bites; });
    input.pointerDown(0, centre() + Vec2{0, -100});
    step();
    // Finger 1 taps inside the button while finger 0 keeps holding the stick fully up.
    tap({1150, 550}, 1);
    EXPECT_EQ(bites, 1);
    EXPECT_EQ(v(), 1);
}

}  // namespace
}  // namespace ew::ui::test

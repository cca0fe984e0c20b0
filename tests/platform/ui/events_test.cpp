/*
 * Checks how queued finger input becomes press, move, drag, release and click events, and which
 * element receives them. Most tests place recorders or a button on the canvas, queue input, run a
 * frame and compare the journal or a click count. The press picks the receiver and the finger's
 * record remembers it, so later moves and the release go there even when the finger is elsewhere.
 * A click additionally needs a release over the pressed element and no drag in between. Other
 * tests cover screen scaling, blocked buttons and finding elements by name.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"

namespace ew::ui::test {
namespace {

// "Pad" covers 100..500 with every handler, "Other" covers 600..800 with press handlers only,
// "Still" covers 900..1100 with press handlers only.
class EventsTest : public UiTest {
  public:
    EventsTest() {
        Image& pad = imageBox(canvas.object(), "Pad", {100, 100, 400, 400});
        // The only recorder here that takes moves and drags. The other two have no drag handler,
        // which changes when a click survives a long move.
        padRec = &pad.object().addComponent<Recorder>(&journal, "pad");
        Image& other = imageBox(canvas.object(), "Other", {600, 100, 200, 200});
        otherRec = &other.object().addComponent<PressRecorder>(&journal, "other");
        Image& still = imageBox(canvas.object(), "Still", {900, 100, 200, 200});
        stillRec = &still.object().addComponent<PressRecorder>(&journal, "still");
    }
    Recorder* padRec;
    PressRecorder* otherRec;
    PressRecorder* stillRec;
};

// One input step: 'd' press, 'm' move, 'u' release at a point; 'f' runs a frame.
struct Op {
    char kind;
    // Has a default so that {'f'} can be written without a point; frames ignore it.
    Vec2 p{};
};

struct SequenceCase {
    // Also becomes part of the test's name, so it must stay unique after the conversion at the
    // suite's instantiation.
    const char* name;
    std::vector<Op> ops;
    const char* expected;
};

// Distance is measured from the press point against a threshold of 10 px here: moves to 304, 308
// and 312 begin a drag only at the third, with 12. A move is reported before the drag it causes,
// and on release "up" comes before "end". Once a drag has begun, returning to the start does not
// bring the click back. A repeated move to the same point is still delivered. Rows without an 'f'
// show that events queued in one frame are handled one by one, not merged into the last position.
const SequenceCase kSequences[] = {
    {"tap in one frame", {{'d', {300, 300}}, {'u', {300, 300}}}, "pad:down pad:up pad:click"},
    {"tap over frames",
     {{'d', {300, 300}}, {'f'}, {'f'}, {'u', {300, 300}}},
     "pad:down pad:up pad:click"},
    {"a 5 px move is no drag",
     {{'d', {300, 300}}, {'f'}, {'m', {305, 300}}, {'f'}, {'u', {305, 300}}},
     "pad:down pad:move pad:up pad:click"},
    {"a 15 px move is a drag and no click",
     {{'d', {300, 300}}, {'f'}, {'m', {315, 300}}, {'f'}, {'u', {315, 300}}},
     "pad:down pad:move pad:begin pad:drag pad:up pad:end"},
    {"small moves add up from the press",
     {{'d', {300, 300}},
      {'m', {304, 300}},
      {'m', {308, 300}},
      {'m', {312, 300}},
      {'m', {312, 300}},
      {'u', {312, 300}}},
     "pad:down pad:move pad:move pad:move pad:begin pad:drag pad:move pad:drag pad:up pad:end"},
    {"moving back under the threshold stays a drag",
     {{'d', {300, 300}}, {'m', {320, 300}}, {'m', {300, 300}}, {'u', {300, 300}}},
     "pad:down pad:move pad:begin pad:drag pad:move pad:drag pad:up pad:end"},
    {"a release away from the last move drags there first",
     {{'d', {300, 300}}, {'f'}, {'u', {340, 300}}},
     "pad:down pad:move pad:begin pad:drag pad:up pad:end"},
    {"release outside goes to the pressed element, no click",
     {{'d', {700, 200}}, {'f'}, {'m', {1000, 200}}, {'f'}, {'u', {1000, 200}}},
     "other:down other:up"},
    {"without a drag receiver moving away and back still clicks",
     {{'d', {700, 200}}, {'m', {790, 290}}, {'m', {700, 200}}, {'u', {700, 200}}},
     "other:down other:up other:click"},
    {"a press outside every element reaches none",
     {{'d', {50, 650}}, {'m', {300, 300}}, {'u', {300, 300}}},
     ""},
    {"two presses in one frame",
     {{'d', {300, 300}}, {'u', {300, 300}}, {'d', {700, 200}}, {'u', {700, 200}}},
     "pad:down pad:up pad:click other:down other:up other:click"},
};

class SequenceTest : public EventsTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, DeliversInOrder) {
    for (const Op& op : GetParam().ops) {
        switch (op.kind) {
            case 'd':
                input.pointerDown(0, op.p);
                break;
            case 'm':
                input.pointerMove(0, op.p);
                break;
            case 'u':
                input.pointerUp(0, op.p);
                break;
            default:
                step();
                break;
        }
    }
    // Handles whatever was queued after the last 'f'; without it the final release would never be
    // delivered.
    step();
    EXPECT_EQ(journalText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Events, SequenceTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                             // Test names may hold only letters, digits and underscores, so spaces
                             // become underscores and other characters are dropped: "a 5 px move
                             // is no drag" gives "a_5_px_move_is_no_drag".
                             std::string name;
                             for (const char* ch = info.param.name; *ch != 0; ++ch) {
                                 // The cast matters because `isalnum` is undefined for negative
                                 // char values.
                                 if (std::isalnum(static_cast<unsigned char>(*ch)))
                                     name += *ch;
                                 if (*ch == ' ')
                                     name += '_';
                             }
                             return name;
                         });

struct ThresholdCase {
    Vec2 screen;
    float belowPx, abovePx;  // screen px moves either side of 10 reference px
};

TEST_F(EventsTest, DragThresholdIsInReferencePixels) {
    // The scale follows the height: 1080 / 720 = 1.5 puts the threshold at 15 px, and 600 / 720 =
    // 0.833 at about 8.33 px. Scaling 800x600 by width would give 6.25 px, and the 8 px move would
    // already be a drag.
    const ThresholdCase cases[] = {
        {{1280, 720}, 9.5f, 10.5f},
        {{1920, 1080}, 14.5f, 15.5f},
        {{800, 600}, 8, 8.7f},
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        input.setScreenSize(c.screen);
        // Read after the size change, since the pad's place on screen moves with it.
        const Vec2 press = padRec->object().getComponent<UIRect>()->screenCenter();
        input.pointerDown(0, press);
        input.pointerMove(0, press + Vec2{0, c.belowPx});
        step();
        EXPECT_FALSE(events.pointerData(0)->dragging);
        input.pointerMove(0, press + Vec2{0, c.abovePx});
        step();
        EXPECT_TRUE(events.pointerData(0)->dragging);
        // Ends the drag, so the next case starts with a fresh press of the same finger.
        input.pointerUp(0, press);
        step();
    }
}

TEST_F(EventsTest, ThePerFingerRecordIsStableAndShowsTheLatestPosition) {
    input.pointerDown(0, {300, 300});
    step();
    // Held across frames on purpose: the rest of the test reads this pointer and relies on the
    // record never moving.
    PointerEventData* kept = padRec->lastPress;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, events.pointerData(0));
    EXPECT_TRUE(kept->pressed);
    EXPECT_EQ(kept->pointerPress.get(), &padRec->object());

    input.pointerMove(0, {330, 310});
    step();
    EXPECT_EQ(kept->position, Vec2(330, 310));
    // The step since the previous position, (330, 310) - (300, 300), not the distance to some
    // later point.
    EXPECT_EQ(kept->delta, Vec2(30, 10));
    EXPECT_EQ(kept->pressPosition, Vec2(300, 300));
    EXPECT_EQ(padRec->lastDrag, kept) << "press and drag share the finger's record";

    input.pointerMove(0, {340, 320});
    // The release point differs from the last move and comes in the same frame, so the record must
    // take the release's own position.
    input.pointerUp(0, {345, 325});
    step();
    EXPECT_EQ(kept->position, Vec2(345, 325)) << "where the finger left the screen";
    EXPECT_FALSE(kept->pressed);
    EXPECT_FALSE(kept->dragging);

    input.pointerDown(0, {200, 200});
    step();
    EXPECT_EQ(events.pointerData(0), kept) << "the next press reuses the record";
    EXPECT_EQ(kept->pressPosition, Vec2(200, 200));
    // The drag of the previous press had ruled out a click; a new press has to reset that.
    EXPECT_TRUE(kept->eligibleForClick);
    // A finger that never touched the screen has no record, so callers must expect null.
    EXPECT_EQ(events.pointerData(5), nullptr);
}

TEST_F(EventsTest, TwoFingersAtOnce) {
    input.pointerDown(0, {300, 300});
    input.pointerDown(1, {700, 200});
    step();
    input.pointerMove(0, {350, 300});
    // Only 5 px, below the threshold, and finger 1's element takes no moves: nothing is journalled
    // and its click survives. Finger 0 moves 50 px and starts a drag, independently of finger 1.
    input.pointerMove(1, {705, 200});
    step();
    input.pointerUp(1, {705, 200});
    input.pointerMove(0, {360, 300});
    step();
    input.pointerUp(0, {360, 300});
    step();
    EXPECT_EQ(journalText(),
              "pad:down other:down#1 pad:move pad:begin pad:drag other:up#1 other:click#1 "
              "pad:move pad:drag pad:up pad:end");
    ASSERT_NE(events.pointerData(0), events.pointerData(1));
    // Records outlive the release and keep the last position of each finger.
    EXPECT_EQ(events.pointerData(1)->position, Vec2(705, 200));
    EXPECT_EQ(events.pointerData(0)->position, Vec2(360, 300));
}

TEST_F(EventsTest, EventsBubbleToTheNearestHandler) {
    // A label inside the pad: the label is hit, the pad handles it.
    Text& label = box(padRec->object(), "Label", {10, 10, 100, 60}).object().addComponent<Text>();
    label.text = "tap";
    tap({150, 150});
    EXPECT_EQ(journalText(), "pad:down pad:up pad:click");
    // The record tells the element that was hit apart from the one that handled the press.
    EXPECT_EQ(events.pointerData(0)->hit.get(), &label.object());
    journal.clear();

    // A handler on the label takes over; the pad hears nothing.
    label.object().addComponent<PressRecorder>(&journal, "label");
    tap({150, 150});
    EXPECT_EQ(journalText(), "label:down label:up label:click");
    journal.clear();

    // A disabled handler is skipped, so the press bubbles on again.
    label.object().getComponent<PressRecorder>()->setEnabled(false);
    tap({150, 150});
    EXPECT_EQ(journalText(), "pad:down pad:up pad:click");
}

TEST_F(EventsTest, AnElementOnTopWithoutHandlersSwallowsThePress) {
    // Added after the pad, so it lies on top. It is the pad's sibling, not its child, so bubbling
    // from it leads to the canvas and never to the pad.
    imageBox(canvas.object(), "Cover", {250, 250, 100, 100});
    tap({300, 300});
    EXPECT_EQ(journalText(), "");
    // Outside the cover, which spans 250 to 350, so the pad gets this one.
    tap({200, 200});
    EXPECT_EQ(journalText(), "pad:down pad:up pad:click");
}

TEST_F(EventsTest, ReleaseGoesToThePressedElementEvenIfItLostItsHandlerTarget) {
    input.pointerDown(0, {700, 200});
    step();
    // The release is still sent to the remembered element, but the hit test at the same point no
    // longer finds it, so the click is missing.
    otherRec->object().getComponent<Image>()->raycastTarget = false;  // no longer hit
    input.pointerUp(0, {700, 200});
    step();
    EXPECT_EQ(journalText(), "other:down other:up") << "no click: not released over it";
}

TEST_F(EventsTest, APressedElementDeactivatedBeforeTheReleaseHearsNothingMore) {
    input.pointerDown(0, {300, 300});
    step();
    padRec->object().setActive(false);
    input.pointerMove(0, {350, 300});
    input.pointerUp(0, {350, 300});
    step();
    EXPECT_EQ(journalText(), "pad:down");
    // The finger's state is cleared by the release even though no element was left to be told
    // about it.
    EXPECT_FALSE(events.pointerData(0)->pressed);
}

TEST_F(EventsTest, AHandlerThatHidesItselfLetsTheNextTapThrough) {
    Button& close =
        box(canvas.object(), "Close", {250, 250, 100, 100}).object().addComponent<Button>();
    close.object().addComponent<Image>();
    close.onClick.addListener([&close] { close.object().setActive(false); });
    // Both taps sit in one frame. The first click hides the button, so the hit test for the second
    // press has to run after that handler; testing all events up front would hit the button twice.
    input.pointerDown(0, {300, 300});
    input.pointerUp(0, {300, 300});
    input.pointerDown(0, {300, 300});
    input.pointerUp(0, {300, 300});
    step();
    EXPECT_FALSE(close.object().activeSelf());
    EXPECT_EQ(journalText(), "pad:down pad:up pad:click") << "the second tap hit the pad below";
}

class ButtonEventsTest : public UiTest {
  public:
    ButtonEventsTest() {
        // Top-right corner, 20 px in.
        UIRect& r = makeElement(canvas.object(), "PauseButton",
                                {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {80, 80}});
        r.object().addComponent<Image>();
        button = &r.object().addComponent<Button>();
        button->onClick.addListener([this] { ++clicks; });
        // Covers the whole button, so taps inside it hit the label first and reach the button by
        // bubbling.
        UIRect& l = box(r.object(), "Label", {0, 0, 80, 80});
        l.object().addComponent<Text>().text = "II";
    }
    Button* button;
    int clicks = 0;
};

TEST_F(ButtonEventsTest, TappingTheButtonOrItsLabelClicks) {
    tap({1220, 60});
    EXPECT_EQ(clicks, 1);
    tap({1185, 25});
    EXPECT_EQ(clicks, 2);
    // Left of the button's edge at x 1180, so the count stays at 2.
    tap({1100, 60});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonEventsTest, NoClickWhenTheButtonDoesNotReact) {
    struct Case {
        const char* name;
        // Each takes the fixture as an argument, so the table needs no captures. `unblock` must
        // undo `block` fully, because all cases share one button.
        std::function<void(ButtonEventsTest&)> block, unblock;
    };
    const Case cases[] = {
        {"not interactable", [](ButtonEventsTest& t) { t.button->interactable = false; },
         [](ButtonEventsTest& t) { t.button->interactable = true; }},
        {"group not interactable",
         [](ButtonEventsTest& t) {
             t.button->object().addComponent<CanvasGroup>().interactable = false;
         },
         [](ButtonEventsTest& t) {
             t.engine.destroy(*t.button->object().getComponent<CanvasGroup>());
         }},
        {"button disabled", [](ButtonEventsTest& t) { t.button->setEnabled(false); },
         [](ButtonEventsTest& t) { t.button->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block(*this);
        tap({1220, 60});
        EXPECT_EQ(clicks, 0);
        c.unblock(*this);
        step();
        // The same tap has to work again, which shows that the block, not a missed position,
        // stopped the first one.
        tap({1220, 60});
        EXPECT_EQ(clicks, 1);
        clicks = 0;
    }
}

TEST_F(ButtonEventsTest, ANonReactingButtonStillCatchesTheFinger) {
    // Order -1 puts this canvas beneath the button's. Its ground fills the screen, so it would
    // journal any press that falls through.
    Canvas& below = makeCanvas(engine, "Below", -1);
    Image& ground = imageBox(below.object(), "Ground", {0, 0, 1280, 720});
    ground.object().addComponent<PressRecorder>(&journal, "ground");
    button->interactable = false;
    tap({1220, 60});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(journalText(), "");
    tap({600, 400});
    EXPECT_EQ(journalText(), "ground:down ground:up ground:click");
}

TEST_F(ButtonEventsTest, MenusWorkWhileTheGameIsPaused) {
    // Frames still run with their normal step while game time stands still; input handling must
    // not depend on scaled time.
    engine.setTimeScale(0);
    tap({1220, 60});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonEventsTest, PressedLookWhileHeld) {
    EXPECT_EQ(button->tint(), button->colors.normal);
    input.pointerDown(0, {1220, 60});
    step();
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(button->tint(), button->colors.pressed);
    EXPECT_EQ(button->object().getComponent<Image>()->tint(), button->colors.pressed);
    input.pointerUp(0, {1220, 60});
    step();
    EXPECT_FALSE(button->isPressed());
    button->interactable = false;
    // No frame runs after the change: the image's tint reflects the button's state as soon as it
    // is read.
    EXPECT_EQ(button->object().getComponent<Image>()->tint(), button->colors.disabled);
    EXPECT_EQ(button->object().getComponent<Image>()->drawColor(1).a, button->colors.disabled.a);
}

TEST_F(ButtonEventsTest, ScriptedClickByNameOnAnyScreen) {
    const Vec2 screens[] = {{1280, 720}, {1920, 1080}, {800, 600}};
    for (Vec2 screen : screens) {
        input.setScreenSize(screen);
        const auto centre = events.screenCenterOf("PauseButton");
        ASSERT_TRUE(centre.has_value());
        // The button's centre is 20 + 80 / 2 = 60 units from the top and right edges. At 800x600
        // the factor is 0.833, which gives (750, 50).
        const float f = screen.y / 720;
        EXPECT_NEAR(centre->x, screen.x - 60 * f, 1e-3);
        EXPECT_NEAR(centre->y, 60 * f, 1e-3);
        tap(*centre);
    }
    EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonEventsTest, FindElementByName) {
    EXPECT_EQ(events.findElement("PauseButton"), button->object().getComponent<UIRect>());
    EXPECT_NE(events.findElement("Label"), nullptr);
    EXPECT_EQ(events.findElement("Nope"), nullptr);
    EXPECT_EQ(events.screenCenterOf("Nope"), std::nullopt);

    // Hides the label through its parent. The label itself stays active, yet it must no longer
    // offer a point to click.
    button->object().setActive(false);
    EXPECT_NE(events.findElement("Label"), nullptr) << "inactive elements are found at start";
    EXPECT_EQ(events.screenCenterOf("Label"), std::nullopt) << "but cannot be clicked";
    EXPECT_EQ(EventSystem::of(engine), &events);
}

TEST(EventSystemOrder, WorksWhicheverSystemWasAddedFirst) {
    Engine engine;
    // Added before the input system, the reverse of the fixture's order, so the event system
    // cannot count on input having been applied first.
    EventSystem& events = engine.addSystem<EventSystem>(engine);
    InputSystem& input = engine.addSystem<InputSystem>();
    Canvas& canvas = makeCanvas(engine, "Canvas");
    UIRect& r = makeElement(canvas.object(), "B", {.size = {200, 200}});
    r.object().addComponent<Image>();
    int clicks = 0;
    r.object().addComponent<Button>().onClick.addListener([&clicks] { ++clicks; });
    input.keyDown(Key::Space);
    // The centre of the default screen, inside the 200x200 button placed there.
    input.pointerDown(0, {640, 360});
    input.pointerUp(0, {640, 360});
    engine.frame(0.016f);
    EXPECT_EQ(clicks, 1);
    // A second application in the same frame would turn the fresh key press into a held one and
    // lose the edge.
    EXPECT_TRUE(input.getKeyDown(Key::Space)) << "input applied once, edges intact";
    EXPECT_EQ(events.pointerData(0)->position, Vec2(640, 360));
}

}  // namespace
}  // namespace ew::ui::test

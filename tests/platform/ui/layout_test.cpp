/*
 * Checks how canvas scale, anchors, pivots and transform scale turn an element's settings into a
 * screen rectangle, and how an image's fill cuts its rectangle. Most tests build elements under
 * the fixture's canvas, set a screen size on the input system and compare screenRect(), in screen
 * pixels with y running down, with a rectangle worked out by hand. No frame is stepped between a
 * change and the check, so the layout has to follow the settings as they stand at the moment it is
 * read.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace ew::ui::test {
namespace {

// The tolerance is absolute and in pixels, because factors such as 600 / 720 have no exact float
// value.
void expectRectNear(const Rect& actual, const Rect& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

// Takes a rectangle from canvas units to screen pixels. The corner is scaled like the size, which
// is right because canvas and screen share their top-left corner.
Rect scaled(const Rect& r, float f) {
    return {r.x * f, r.y * f, r.width * f, r.height * f};
}

struct ScaleCase {
    ScaleMode mode;
    Vec2 screen;
    float factor;
};

// MatchHeight divides the heights (1080 / 720 = 1.5) and MatchWidth the widths (800 / 1280 =
// 0.625). Fit takes the smaller of the two, so the whole reference area stays visible: on
// 2560x1080 the choice is between 2 and 1.5, and 1.5 wins.
TEST(CanvasScale, FactorPerModeAndScreen) {
    const ScaleCase cases[] = {
        {ScaleMode::MatchHeight, {1280, 720}, 1},
        {ScaleMode::MatchHeight, {1920, 1080}, 1.5f},
        {ScaleMode::MatchHeight, {800, 600}, 600.0f / 720},
        {ScaleMode::MatchHeight, {2560, 1080}, 1.5f},
        {ScaleMode::MatchWidth, {800, 600}, 0.625f},
        {ScaleMode::MatchWidth, {2560, 1080}, 2},
        {ScaleMode::Fit, {800, 600}, 0.625f},
        {ScaleMode::Fit, {2560, 1080}, 1.5f},
        {ScaleMode::ConstantPixelSize, {1920, 1080}, 1},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_FLOAT_EQ(Canvas::scaleFactorFor(c.mode, {1280, 720}, c.screen), c.factor)
            << static_cast<int>(c.mode) << " " << c.screen.x << "x" << c.screen.y;
    }
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, CanvasFollowsTheInputSystemsScreen) {
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1);
    EXPECT_EQ(canvas.size(), Vec2(1280, 720));
    input.setScreenSize({800, 600});
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 600.0f / 720);
    EXPECT_NEAR(canvas.size().x, 960, 1e-3);  // as wide as the aspect makes it
    EXPECT_NEAR(canvas.size().y, 720, 1e-3);
    // Reference points are multiplied by the factor on the way to the screen, 480 * 600 / 720 =
    // 400, and divided by it on the way back.
    const Vec2 s = canvas.referenceToScreen({480, 360});
    EXPECT_NEAR(s.x, 400, 1e-3);
    EXPECT_NEAR(s.y, 300, 1e-3);
    const Vec2 back = canvas.screenToReference(s);
    EXPECT_NEAR(back.x, 480, 1e-3);
    EXPECT_NEAR(back.y, 360, 1e-3);
}

// The placements list the lower anchor, upper anchor, pivot, anchored position and size delta, in
// that order. The size is the span between the anchors plus the delta, and the position moves the
// pivot away from its anchor point.
struct AnchorCase {
    const char* name;
    Placement placement;
    Rect (*expected)(float canvasWidth);  // in canvas units; the canvas is 720 high
};

// For "right half" on a canvas 1280 wide, the anchors span 640 and the delta of -10 leaves a width
// of 630, while the left edge lies at 640 + 10 = 650. For "bottom-right corner" the pivot lands at
// (1260, 700), and a 100 x 100 box ending there starts at (1160, 600).
TEST_F(LayoutTest, AnchorsAndPivotOnThreeScreens) {
    const AnchorCase cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}},
         [](float w) { return Rect(w / 2 - 50, 335, 100, 50); }},
        {"top-left corner",
         {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 80}},
         [](float) { return Rect(20, 30, 200, 80); }},
        {"bottom-right corner",
         {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100}},
         [](float w) { return Rect(w - 120, 600, 100, 100); }},
        {"stretched with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}},
         [](float w) { return Rect(20, 20, w - 40, 680); }},
        {"top bar",
         {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 60}},
         [](float w) { return Rect(0, 0, w, 60); }},
        {"left pivot moved left",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {-100, 0}, {200, 20}},
         [](float w) { return Rect(w / 2 - 100, 350, 200, 20); }},
        {"right half",
         {{0.5f, 0}, {1, 1}, {0, 0}, {10, 0}, {-10, 0}},
         [](float w) { return Rect(w / 2 + 10, 0, w / 2 - 10, 720); }},
    };
    const Vec2 screens[] = {{1280, 720}, {1920, 1080}, {800, 600}};
    for (const AnchorCase& c : cases) {
        // One element serves all three screens, so the test also shows that an existing element is
        // laid out anew when the screen changes.
        UIRect& r = makeElement(canvas.object(), c.name, c.placement);
        for (Vec2 screen : screens) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
            input.setScreenSize(screen);
            // The canvas keeps its height of 720 and takes its width from the aspect: 800x600
            // gives f = 0.8333 and a canvas 800 / f = 960 wide. The expected rectangle is worked
            // out there and then scaled to pixels.
            const float f = screen.y / 720;
            expectRectNear(r.screenRect(), scaled(c.expected(screen.x / f), f));
        }
        input.setScreenSize({1280, 720});
    }
}

TEST_F(LayoutTest, TransformScaleShrinksAboutThePivot) {
    // A health bar: pivot on its left edge, scaled in x by the health fraction.
    UIRect& bar = makeElement(canvas.object(), "HealthBar",
                              {{0, 0}, {0, 0}, {0, 0.5f}, {100, 50}, {400, 20}});
    // Unscaled, the bar covers x 100..500 and y 40..60. Its pivot is on the left edge, so half the
    // scale keeps x at 100 and halves the width to 200.
    bar.transform().setLocalScale({0.5f, 1, 1});
    expectRectNear(bar.screenRect(), Rect(100, 40, 200, 20));
    input.setScreenSize({1920, 1080});
    expectRectNear(bar.screenRect(), Rect(150, 60, 300, 30));

    // The same bar (100..500) with a centred pivot shrinks toward its middle.
    input.setScreenSize({1280, 720});
    // Pivot and position change together: with the pivot in the middle, the position has to be 300
    // for the unscaled bar to stay at 100..500. Half of it about 300 is 200..400.
    bar.pivot = {0.5f, 0.5f};
    bar.anchoredPosition = {300, 50};
    expectRectNear(bar.screenRect(), Rect(200, 40, 200, 20));
}

TEST_F(LayoutTest, ScaleCarriesDownToChildren) {
    UIRect& panel = makeElement(canvas.object(), "Panel", {.size = {400, 400}});
    panel.transform().setLocalScale({2, 2, 1});
    UIRect& child =
        makeElement(panel.object(), "Child", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50}});
    // The panel is centred at (640, 360), and its 800 px of scaled size reach 400 each way, past
    // the top of the screen. The child's offset of 10 doubles as well, giving 240 + 20 = 260 and
    // -40 + 20 = -20.
    expectRectNear(panel.screenRect(), Rect(240, -40, 800, 800));
    expectRectNear(child.screenRect(), Rect(260, -20, 100, 100));
    EXPECT_EQ(child.size(), Vec2(50, 50)) << "size is before scale";
    EXPECT_EQ(child.canvas(), &canvas);
}

TEST_F(LayoutTest, NegativeScaleMirrorsButKeepsAPositiveRect) {
    UIRect& r =
        makeElement(canvas.object(), "Flip", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 20}});
    // The pivot is the left edge at x = 100, so mirroring puts the element on the other side of
    // it, over 50..100. The rectangle is reported from its smaller x with a positive width.
    r.transform().setLocalScale({-1, 1, 1});
    expectRectNear(r.screenRect(), Rect(50, 100, 50, 20));
}

TEST_F(LayoutTest, ObjectsWithoutARectPassTheirParentsLayoutOn) {
    UIRect& panel = box(canvas.object(), "Panel", {100, 100, 300, 200});
    // The group has no UIRect of its own, so the inner element is anchored to the panel's
    // bottom-right corner at (400, 300), and its pivot there puts it at (390, 290).
    Object& group = engine.createObject("Group", &panel.object());
    UIRect& inner = makeElement(group, "Inner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    expectRectNear(inner.screenRect(), Rect(390, 290, 10, 10));
}

TEST_F(LayoutTest, OutsideACanvasTheReferenceScreenIsTheParent) {
    Object& loose = engine.createObject("Loose");
    UIRect& r = loose.addComponent<UIRect>();
    r.sizeDelta = {100, 100};
    // Untouched anchors and pivot centre the element in the 1280x720 reference screen: 640 - 50 =
    // 590 and 360 - 50 = 310.
    expectRectNear(r.screenRect(), Rect(590, 310, 100, 100));
    EXPECT_EQ(r.canvas(), nullptr);
}

TEST_F(LayoutTest, ACanvasAlwaysCoversTheScreen) {
    UIRect* own = canvas.object().getComponent<UIRect>();
    ASSERT_NE(own, nullptr);
    own->sizeDelta = {-500, -500};  // ignored: the canvas lays itself out
    input.setScreenSize({800, 600});
    expectRectNear(own->screenRect(), Rect(0, 0, 800, 600));
    // A canvas under a panel is a root of its own, full screen.
    UIRect& panel = box(canvas.object(), "Panel", {100, 100, 200, 200});
    // The 5 x 5 box given to the nested canvas has no effect. Its child starts at the screen's
    // corner and not at the panel's, and 720 units become 600 px by the factor 600 / 720.
    Canvas& nested = box(panel.object(), "Nested", {5, 5, 5, 5}).object().addComponent<Canvas>();
    UIRect& inNested = box(nested.object(), "InNested", {0, 0, 720, 720});
    expectRectNear(inNested.screenRect(), Rect(0, 0, 600, 600));
    EXPECT_EQ(inNested.canvas(), &nested);
}

TEST(ImageFill, AmountIsClampedAndShapesTheFilledRect) {
    Engine engine;
    Image& img = engine.createObject("Meter").addComponent<Image>();
    // NaN has its own row because comparisons with it are false, so a clamp made of plain
    // comparisons can let it through. It has to come out as 0.
    const std::pair<float, float> clamps[] = {{0.5f, 0.5f}, {-0.2f, 0}, {1.7f, 1}, {NAN, 0}};
    for (auto [in, out] : clamps) {
        img.setFillAmount(in);
        EXPECT_EQ(img.fillAmount(), out) << in;
    }

    const Rect r(10, 20, 100, 40);
    img.setFillAmount(0.25f);
    struct FillCase {
        FillMethod method;
        int origin;
        Rect expected;
    };
    // A quarter of the width is 25, which measured from the right edge starts at 110 - 25 = 85. A
    // quarter of the height is 10, which from the bottom starts at 60 - 10 = 50. None and
    // Radial360 leave the rectangle whole whatever the amount.
    const FillCase cases[] = {
        {FillMethod::None, 0, r},
        {FillMethod::Horizontal, 0, Rect(10, 20, 25, 40)},
        {FillMethod::Horizontal, 1, Rect(85, 20, 25, 40)},
        {FillMethod::Vertical, 0, Rect(10, 50, 100, 10)},  // from the bottom
        {FillMethod::Vertical, 1, Rect(10, 20, 100, 10)},
        {FillMethod::Radial360, 0, r},
    };
    for (const FillCase& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        // Packs method and origin into one number for the failure message; the origin is 0 or 1,
        // so it stays readable as the last digit.
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
        expectRectNear(img.filledRect(r), c.expected);
    }
}

}  // namespace
}  // namespace ew::ui::test

/*
 * Checks which element a screen point hits and in what order elements and canvases are drawn. The
 * fixture builds a small tree of overlapping images; each row of a table changes something in that
 * tree and names the element expected at one point. Further tests cover fingers, the screen size,
 * group alpha and the order of canvases. Every test gets a fixture of its own, so a change made by
 * one case cannot reach the next.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"

namespace ew::ui::test {
namespace {

// Back (full screen) < A (100..300) < B (200..400), A has a child AChild (120..160), B a child
// BChild (350..390). Later siblings lie on top, children on their parents.
class RaycastTest : public UiTest {
  public:
    // Boxes are given relative to the parent, so AChild at 20 inside A at 100 starts at 120, and
    // BChild at 150 inside B at 200 starts at 350. The order of creation matters: B comes after A
    // and therefore wins where they overlap, at 200..300.
    RaycastTest() {
        back = &imageBox(canvas.object(), "Back", {0, 0, 1280, 720});
        a = &imageBox(canvas.object(), "A", {100, 100, 200, 200});
        aChild = &imageBox(a->object(), "AChild", {20, 20, 40, 40});
        b = &imageBox(canvas.object(), "B", {200, 200, 200, 200});
        bChild = &imageBox(b->object(), "BChild", {150, 150, 40, 40});
    }
    std::string hitName(Vec2 p) const {
        const Object* o = events.elementAt(p);
        return o != nullptr ? o->name() : "";
    }
    // Public, because the setup lambdas of the case table are not members and need to reach the
    // images.
    Image* back;
    Image* a;
    Image* aChild;
    Image* b;
    Image* bChild;
};

// One row of the table: setup changes the tree before the point is tested, and may be left empty
// to test the tree as built.
struct HitCase {
    const char* name;
    std::function<void(RaycastTest&)> setup;
    Vec2 point;
    const char* expected;  // "" for nothing
};

// Two points do most of the work. (250, 250) lies on both A and B, so A shows up once B no longer
// counts. (360, 360) lies on B and BChild but outside A, so losing both of them leaves Back.
const HitCase kHitCases[] = {
    {"inside A only", {}, {150, 250}, "A"},
    {"overlap: the later sibling", {}, {250, 250}, "B"},
    {"a child above its parent", {}, {130, 130}, "AChild"},
    {"a child on its parent", {}, {360, 360}, "BChild"},
    {"background elsewhere", {}, {1000, 600}, "Back"},
    {"outside the screen", {}, {1300, 10}, ""},
    {"not a raycast target", [](RaycastTest& t) { t.b->raycastTarget = false; }, {250, 250}, "A"},
    {"inactive object", [](RaycastTest& t) { t.b->object().setActive(false); }, {250, 250}, "A"},
    {"inactive parent hides the child",
     [](RaycastTest& t) { t.b->object().setActive(false); },
     {360, 360},
     "Back"},
    {"disabled graphic", [](RaycastTest& t) { t.b->setEnabled(false); }, {250, 250}, "A"},
    {"disabled graphic keeps its children",
     [](RaycastTest& t) { t.b->setEnabled(false); },
     {360, 360},
     "BChild"},
    {"group lets fingers through",
     [](RaycastTest& t) { t.b->object().addComponent<CanvasGroup>().blocksRaycasts = false; },
     {360, 360},
     "Back"},
    {"group lets fingers through to the sibling below",
     [](RaycastTest& t) { t.b->object().addComponent<CanvasGroup>().blocksRaycasts = false; },
     {250, 250},
     "A"},
    {"a disabled group does nothing",
     [](RaycastTest& t) {
         // The flag is set to let the point through and the group is then disabled, so a hit on B
         // shows that a disabled group's flags are not read.
         auto& g = t.b->object().addComponent<CanvasGroup>();
         g.blocksRaycasts = false;
         g.setEnabled(false);
     },
     {250, 250},
     "B"},
    {"a child group that ignores its parents blocks again",
     [](RaycastTest& t) {
         t.b->object().addComponent<CanvasGroup>().blocksRaycasts = false;
         // Only ignoreParentGroups is set here. The child's group blocks by its own default, and
         // B's setting no longer reaches the child.
         t.bChild->object().addComponent<CanvasGroup>().ignoreParentGroups = true;
     },
     {360, 360},
     "BChild"},
    {"a group above the canvas counts",
     [](RaycastTest& t) {
         // The group sits on a plain object above the canvas. It applies to everything in the
         // canvas, Back included, so nothing at all is hit.
         Object& holder = t.engine.createObject("Holder");
         holder.addComponent<CanvasGroup>().blocksRaycasts = false;
         t.canvas.object().setParent(&holder);
     },
     {250, 250},
     ""},
    {"a group that is not interactable still blocks",
     [](RaycastTest& t) { t.b->object().addComponent<CanvasGroup>().interactable = false; },
     {250, 250},
     "B"},
    {"inactive canvas", [](RaycastTest& t) { t.canvas.object().setActive(false); }, {250, 250}, ""},
    {"disabled canvas", [](RaycastTest& t) { t.canvas.setEnabled(false); }, {250, 250}, ""},
    {"a canvas of higher sort order lies on top",
     [](RaycastTest& t) {
         // The fixture's canvas has sort order 0, so 1 lies above it and -1, in the next case,
         // below it.
         Canvas& top = makeCanvas(t.engine, "Top", 1);
         t.imageBox(top.object(), "Overlay", {0, 0, 300, 300});
     },
     {250, 250},
     "Overlay"},
    {"a canvas of lower sort order lies below",
     [](RaycastTest& t) {
         Canvas& low = makeCanvas(t.engine, "Low", -1);
         t.imageBox(low.object(), "Under", {0, 0, 300, 300});
     },
     {250, 250},
     "B"},
    {"equal sort order: the later canvas on top",
     [](RaycastTest& t) {
         Canvas& later = makeCanvas(t.engine, "Later", 0);
         t.imageBox(later.object(), "LaterBox", {0, 0, 300, 300});
     },
     {250, 250},
     "LaterBox"},
    {"a nested canvas is its own root",
     [](RaycastTest& t) {
         // A lies below B, yet the nested canvas is ordered by its own sort order and so comes out
         // above both. It also covers the whole screen in spite of its 1 x 1 box, which puts
         // InNested at 240..260 in screen pixels.
         Canvas& nested =
             t.box(t.a->object(), "Nested", {0, 0, 1, 1}).object().addComponent<Canvas>();
         nested.sortOrder = 5;
         t.imageBox(nested.object(), "InNested", {240, 240, 20, 20});
     },
     {250, 250},
     "InNested"},
    {"scaled element hit where it is drawn",
     [](RaycastTest& t) {
         // B shrinks to 50 px a side. Whether it shrinks toward its corner (200..250) or its
         // centre (275..325), the point 260 is off it, and A is next below.
         t.b->transform().setLocalScale({0.25f, 0.25f, 1});
     },
     {260, 260},
     "A"},
};

// The parameter is added in a subclass so that RaycastTest itself stays usable with TEST_F.
class HitTest : public RaycastTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, PicksTheTopMostTarget) {
    const HitCase& c = GetParam();
    // Calling an empty std::function throws, so rows without a setup have to be skipped here.
    if (c.setup)
        c.setup(*this);
    EXPECT_EQ(hitName(c.point), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Raycast, HitTest, ::testing::ValuesIn(kHitCases),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and requires them to be unique. "overlap: the later sibling"
                             // becomes overlap_the_later_sibling; two titles that differ only in
                             // punctuation would clash.
                             std::string name;
                             for (const char* ch = info.param.name; *ch != 0; ++ch) {
                                 // std::isalnum is undefined for negative values, which a plain
                                 // char can hold, hence the cast.
                                 if (std::isalnum(static_cast<unsigned char>(*ch)))
                                     name += *ch;
                                 if (*ch == ' ')
                                     name += '_';
                             }
                             return name;
                         });

TEST_F(RaycastTest, PointerOverUiAndFingers) {
    EXPECT_TRUE(events.isPointerOverUI(Vec2{250, 250}));
    // With Back no longer a target, (1000, 600) has nothing under it, although Back is still drawn
    // there.
    back->raycastTarget = false;
    EXPECT_FALSE(events.isPointerOverUI(Vec2{1000, 600}));
    EXPECT_FALSE(events.isPointerOverUI(0)) << "no finger down";
    // Each press or lift is followed by a frame before the finger is asked about again.
    input.pointerDown(0, {250, 250});
    step();
    EXPECT_TRUE(events.isPointerOverUI(0));
    input.pointerUp(0, {250, 250});
    step();
    EXPECT_FALSE(events.isPointerOverUI(0));
}

TEST_F(RaycastTest, ScreenSizeChangesWhereElementsAreHit) {
    // The factor is now 1.5, so A covers 150..450, AChild 180..240 and B 300..600. (250, 250) just
    // misses AChild, and (450, 450) is on B but short of BChild at 525.
    input.setScreenSize({1920, 1080});
    EXPECT_EQ(hitName({250, 250}), "A") << "B starts at 300 px now";
    EXPECT_EQ(hitName({450, 450}), "B");
}

TEST_F(RaycastTest, DrawOrderIsTreeOrderWithGroupAlpha) {
    // Alphas multiply down the tree: AChild gets 0.5 * 0.5 = 0.25. BChild ignores its parents and
    // keeps 0.8 instead of 0.8 * 0.1 = 0.08.
    a->object().addComponent<CanvasGroup>().alpha = 0.5f;
    aChild->object().addComponent<CanvasGroup>().alpha = 0.5f;
    auto& ignoring = bChild->object().addComponent<CanvasGroup>();
    ignoring.alpha = 0.8f;
    ignoring.ignoreParentGroups = true;
    b->object().addComponent<CanvasGroup>().alpha = 0.1f;
    // Hidden is inactive and Off is disabled; neither may turn up in the walk. Label is a Text,
    // which shows that the walk is not limited to images.
    Image& hidden = imageBox(canvas.object(), "Hidden", {0, 0, 1, 1});
    hidden.object().setActive(false);
    Image& off = imageBox(canvas.object(), "Off", {0, 0, 1, 1});
    off.setEnabled(false);
    Text& label = box(canvas.object(), "Label", {0, 0, 10, 10}).object().addComponent<Text>();
    label.text = "12";

    std::string order;
    std::vector<float> alphas;
    forEachGraphic(canvas, [&](Graphic& g, const Layout& l, const GroupState& groups) {
        order += (order.empty() ? "" : " ") + g.object().name();
        alphas.push_back(groups.alpha);
        if (&g == b) {
            EXPECT_EQ(l.screenRect(), Rect(200, 200, 200, 200));
        }
    });
    // Parents come before their children and siblings follow in order of creation, so whatever is
    // drawn later lies on top, which matches the hit order.
    EXPECT_EQ(order, "Back A AChild B BChild Label");
    // Has to stop the test on a mismatch, since the lines below index into the vector.
    ASSERT_EQ(alphas.size(), 6u);
    EXPECT_FLOAT_EQ(alphas[1], 0.5f);
    EXPECT_FLOAT_EQ(alphas[2], 0.25f);
    EXPECT_FLOAT_EQ(alphas[3], 0.1f);
    EXPECT_FLOAT_EQ(alphas[4], 0.8f);
    // The group state asked for directly has to agree with the one handed out during the walk.
    EXPECT_FLOAT_EQ(groupStateOf(aChild->object()).alpha, 0.25f);
    EXPECT_FLOAT_EQ(b->drawColor(0.5f).a, 0.5f);
}

TEST_F(RaycastTest, CanvasesDrawBySortOrderThenCreation) {
    Canvas& top = makeCanvas(engine, "Top", 2);
    Canvas& later = makeCanvas(engine, "Later", 0);
    Canvas& low = makeCanvas(engine, "Low", -1);
    Canvas& off = makeCanvas(engine, "Off", 5);
    // Off has the highest sort order but is inactive, so it must be missing from the list. The
    // canvas of the second engine must be missing too.
    off.object().setActive(false);
    Engine other;
    makeCanvas(other, "OtherEngine", 0);

    std::vector<Canvas*> order;
    Canvas::collectInDrawOrder(engine, order);
    // Back to front. Top was created before Later but has the higher sort order; the fixture's
    // canvas and Later tie at 0, and the older one is drawn first.
    const std::vector<Canvas*> expected = {&low, &canvas, &later, &top};
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace ew::ui::test

// The interface kit every screen builds with: labels never take taps, a button's label is
// optional, a dialog starts hidden with a dim layer that takes the taps below it.
#include <gtest/gtest.h>

#include "platform/ui/UIRect.h"
#include "platform/ui/UiTree.h"
#include "scenes/UiKit.h"
#include "support/TestEngine.h"

namespace game {
namespace {

// An empty label makes no child object at all, while a given one becomes the button's single
// child. The sprite is the one passed in, or rounded_rect when the argument is left out.
TEST(UiKit, ButtonsCarryTheirLabelOnlyWhenGivenOne) {
    ew::test::TestEngine t;
    ew::Object& root = t.make("Root");
    ew::ui::Button& plain =
        makeButton(root, "Plain", "", {1, 1}, {-10, -10}, {80, 80}, ew::Color::white(), "circle");
    EXPECT_EQ(plain.object().childCount(), 0u);
    EXPECT_EQ(plain.object().getComponent<ew::ui::Image>()->sprite, "circle");
    ew::ui::Button& go =
        makeButton(root, "Go", "Go", {0.5f, 0.5f}, {0, 0}, {200, 72}, ew::Color::white());
    // Has to hold before child(0) is read below.
    ASSERT_EQ(go.object().childCount(), 1u);
    const auto* text = go.object().child(0).getComponent<ew::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Go");
    EXPECT_FLOAT_EQ(text->fontSize, 28) << "tall buttons get the larger type";
    EXPECT_FALSE(text->raycastTarget) << "the label leaves the tap to its button";
    EXPECT_EQ(go.object().getComponent<ew::ui::Image>()->sprite, "rounded_rect");
    // At 50 high this button gets the 22 type, where the 72 high one above gets 28.
    const ew::ui::Text& small =
        *makeButton(root, "Small", "Ok", {0, 0}, {0, 0}, {100, 50}, ew::Color::white())
             .object()
             .child(0)
             .getComponent<ew::ui::Text>();
    EXPECT_FLOAT_EQ(small.fontSize, 22);
}

// The panel object itself is inactive, yet its Dim and Frame parts already exist and can be looked
// up before it is first shown.
TEST(UiKit, DialogsStartHiddenOverADimLayer) {
    ew::test::TestEngine t;
    ew::Object& root = t.make("Root");
    const ew::Color dim{0, 0, 0, 0.5f};
    ew::Object& dialog = makePanel(root, "Dialog", {400, 300}, dim, ew::Color::white());
    EXPECT_FALSE(dialog.activeSelf());
    ew::Object* layer = dialog.findDescendant("Dim");
    ew::Object* frame = dialog.findDescendant("Frame");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(layer->getComponent<ew::ui::Image>()->raycastTarget);
    // Exact comparison works here because 0.5 has an exact binary form.
    EXPECT_EQ(layer->getComponent<ew::ui::Image>()->color.a, 0.5f);
    // The size passed to makePanel belongs to the frame, not to the dim layer behind it.
    EXPECT_EQ(frame->getComponent<ew::ui::UIRect>()->sizeDelta.x, 400);
}

}  // namespace
}  // namespace game

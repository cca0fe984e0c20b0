/*
 * Builds the menu's elements out of images, labels and controls: a builder makes an element under
 * the given parent, hangs its parts on it and returns what the caller fills or wires up. Images
 * laid over a button, track or switch take no raycasts, so a tap reaches the control beneath. The
 * two components at the end keep a finished screen current, one by comparing states each frame,
 * the other by rereading on a timer.
 */
#include "scenes/MenuUi.h"

#include "platform/core/Time.h"
#include "platform/store/SettingsStore.h"

namespace game::menu_ui {

using ew::Color;
using ew::Vec2;
using ew::ui::Placement;

ew::ui::Button& button(ew::Object& parent, const std::string& name, const std::string& text,
                       const Placement& p, Color color, const char* sprite) {
    ew::ui::Image& img = image(parent, name, p, color, sprite);
    auto& b = img.object().addComponent<ew::ui::Button>();
    // Pressed darker, disabled greyed and faded: readable on every colour.
    b.colors.pressed = Color{0.7f, 0.7f, 0.7f, 1};
    b.colors.disabled = Color{0.55f, 0.55f, 0.55f, 0.55f};
    // Without text no label is made; backButton relies on this and puts an arrow there instead.
    // The font follows the button's height: 84 gives 32, 60 gives 26, 50 gives 22.
    if (!text.empty()) {
        const float size = p.size.y >= 80 ? 32.0f : (p.size.y >= 60 ? 26.0f : 22.0f);
        label(img.object(), "Label", text, stretch(), size);
    }
    return b;
}

Panel panel(ew::Object& parent, const std::string& name, Vec2 size, const std::string& title) {
    ew::Object& root = ew::ui::makeElement(parent, name, stretch()).object();
    image(root, "Dim", stretch(), colors::kDim);
    // Shares the box's centre and is 8 larger both ways, so a rim of 4 shows all round: a 600x400
    // box gets a 608x408 edge.
    image(root, "Edge", at({0.5f, 0.5f}, {0, 0}, {size.x + 8, size.y + 8}), colors::kPanelEdge,
          "rounded_rect")
        .raycastTarget = false;
    ew::ui::Image& box =
        image(root, "Box", at({0.5f, 0.5f}, {0, 0}, size), colors::kPanel, "rounded_rect");
    if (!title.empty()) {
        label(box.object(), "Title", title, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 22}, {-40, 56}}, 38)
            .color = colors::kGold;
    }
    root.setActive(false);
    return {&root, &box.object()};
}

ew::Object& screen(ew::Object& parent, const std::string& name, const std::string& title) {
    ew::Object& s = ew::ui::makeElement(parent, name, stretch()).object();
    if (!title.empty()) {
        // Stretched across the screen less 400: on the 1280 canvas 200 px stay free on each side,
        // which keeps the title's area off the back button.
        ew::ui::Text& t = label(s, "Title", title,
                                {{0, 0}, {1, 0}, {0.5f, 0}, {0, kBannerStrip + 8}, {-400, 70}}, 50);
        t.color = colors::kGold;
    }
    return s;
}

ew::ui::Button& backButton(ew::Object& s, const std::string& name) {
    ew::ui::Button& b =
        button(s, name, "", at({0, 0}, {80, kBannerStrip + 44}, {84, 84}), colors::kGrey, "circle");
    image(b.object(), "Arrow", at({0.5f, 0.5f}, {-2, 0}, {44, 44}), colors::kText, "arrow_left")
        .raycastTarget = false;
    return b;
}

ew::Object& lockMark(ew::Object& parent, const std::string& name, float size) {
    ew::Object& lock =
        ew::ui::makeElement(parent, name, at({0.5f, 0.5f}, {0, 0}, {size, size})).object();
    // At size 100 the ring is 62 high and centred 20 above the middle, so it reaches 11 below it;
    // the body starts 12 above the middle and covers the ring's lower end, leaving an arch.
    image(lock, "Shackle", at({0.5f, 0.5f}, {0, -size * 0.2f}, {size * 0.62f, size * 0.62f}),
          Color{0.85f, 0.85f, 0.9f, 1}, "ring")
        .raycastTarget = false;
    image(lock, "Body", at({0.5f, 0.5f}, {0, size * 0.16f}, {size * 0.8f, size * 0.56f}),
          colors::kGold, "rounded_rect")
        .raycastTarget = false;
    image(lock, "Keyhole", at({0.5f, 0.5f}, {0, size * 0.14f}, {size * 0.14f, size * 0.2f}),
          Color{0.2f, 0.15f, 0.1f, 1}, "circle")
        .raycastTarget = false;
    return lock;
}

ew::ui::Slider& slider(ew::Object& parent, const std::string& name, const std::string& text,
                       Vec2 position) {
    label(parent, name + "Label", text, at({0.5f, 0}, {position.x - 190, position.y}, {220, 50}),
          26, ew::ui::TextAlignment::MiddleRight);
    ew::ui::Image& track =
        image(parent, name, at({0.5f, 0}, {position.x + 110, position.y}, {320, 26}),
              Color{0.25f, 0.22f, 0.3f, 1}, "pill");
    auto& s = track.object().addComponent<ew::ui::Slider>();
    // Has no width of its own at the track's left edge; the slider is given this rect below to
    // fill by.
    ew::ui::Image& fill = image(track.object(), "Fill", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}},
                                colors::kGold, "pill");
    fill.raycastTarget = false;
    ew::ui::Image& handle =
        image(track.object(), "Handle", at({0, 0.5f}, {0, 0}, {40, 40}), colors::kText, "circle");
    handle.raycastTarget = false;
    // The slider stretches the handle over its height: 40 px high on the 26 px track.
    handle.object().getComponent<ew::ui::UIRect>()->sizeDelta = {40, 14};
    s.fillRect = fill.object().getComponent<ew::ui::UIRect>();
    s.handleRect = handle.object().getComponent<ew::ui::UIRect>();
    s.setTargetGraphic(&handle);
    return s;
}

ew::ui::Toggle& toggle(ew::Object& parent, const std::string& name, const std::string& text,
                       Vec2 position) {
    label(parent, name + "Label", text, at({0.5f, 0}, {position.x - 190, position.y}, {220, 50}),
          26, ew::ui::TextAlignment::MiddleRight);
    ew::ui::Image& box = image(parent, name, at({0.5f, 0}, {position.x + 0, position.y}, {56, 56}),
                               Color{0.25f, 0.22f, 0.3f, 1}, "rounded_rect");
    auto& t = box.object().addComponent<ew::ui::Toggle>();
    ew::ui::Image& check =
        image(box.object(), "Check", at({0.5f, 0.5f}, {0, 0}, {40, 40}), colors::kGold, "check");
    check.raycastTarget = false;
    t.checkmark = &check;
    return t;
}

// Acts only while both have the same state, so setActive runs just on a change: both hidden shows
// the mark, both shown hides it.
void OwnedMark::lateUpdate() {
    const ew::Object* c = cost.get();
    ew::Object* m = mark.get();
    if (c != nullptr && m != nullptr && m->activeSelf() == c->activeSelf())
        m->setActive(!c->activeSelf());
}

// Unscaled time keeps the count going while the time scale is 0. Each reading restarts it from 0,
// so half a second is the least gap: frames of 0.2 s give a reading every 0.6 s.
void SavedNumberText::update() {
    sinceRead_ += time().unscaledDeltaTime;
    if (sinceRead_ >= 0.5f)
        refresh();
}

// Also run by onEnable, so a reopened screen shows the current number at once. A key without a
// saved value shows 0.
void SavedNumberText::refresh() {
    sinceRead_ = 0;
    if (auto* t = object().getComponent<ew::ui::Text>())
        t->text = std::to_string(ew::settings().getInt(key, 0));
}

}  // namespace game::menu_ui

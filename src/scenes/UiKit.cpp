/*
 * Turns short descriptions of place, size and colour into interface objects. The placement
 * functions feed image and label, which create an element and add one component to it; the button
 * and panel makers are built on those. The returned references belong to the created objects, so a
 * caller can go on adjusting them but does not own them.
 */
#include "scenes/UiKit.h"

namespace game {

using ew::Color;
using ew::Vec2;
using ew::ui::Placement;

namespace ui_kit {

Placement at(Vec2 anchor, Vec2 position, Vec2 size) {
    // Equal anchors give a fixed size, and the middle pivot makes position the centre. Anchor
    // {0.5, 1}, position {0, -60} and size {160, 64} give a box from 28 to 92 px above the
    // parent's bottom edge.
    return {anchor, anchor, {0.5f, 0.5f}, position, size};
}

Placement stretch() {
    // Size is added to the span between the anchors, so zero means exactly the parent's size.
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

Placement belowBanner() {
    // The pivot at the bottom keeps that edge in place while the height shrinks by the strip: in a
    // parent 720 high the box covers 96 to 720.
    return {{0, 0}, {1, 1}, {0.5f, 1}, {0, 0}, {0, -kBannerStrip}};
}

ew::ui::Image& image(ew::Object& parent, const std::string& name, const Placement& p, Color color,
                     const char* sprite) {
    ew::ui::UIRect& rect = ew::ui::makeElement(parent, name, p);
    auto& img = rect.object().addComponent<ew::ui::Image>();
    img.color = color;
    img.sprite = sprite;
    return img;
}

ew::ui::Text& label(ew::Object& parent, const std::string& name, const std::string& text,
                    const Placement& p, float fontSize, ew::ui::TextAlignment alignment) {
    ew::ui::UIRect& rect = ew::ui::makeElement(parent, name, p);
    auto& t = rect.object().addComponent<ew::ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = Color::white();
    t.bold = true;
    t.raycastTarget = false;
    return t;
}

}  // namespace ui_kit

ew::ui::Text& makeLabel(ew::Object& parent, const char* name, const char* text, Vec2 anchor,
                        Vec2 position, Vec2 size, float fontSize, ew::ui::TextAlignment alignment) {
    return ui_kit::label(parent, name, text, ui_kit::at(anchor, position, size), fontSize,
                         alignment);
}

ew::ui::Button& makeButton(ew::Object& parent, const char* name, const char* label, Vec2 anchor,
                           Vec2 position, Vec2 size, Color color, const char* sprite) {
    ew::ui::Image& image =
        ui_kit::image(parent, name, ui_kit::at(anchor, position, size), color, sprite);
    auto& button = image.object().addComponent<ew::ui::Button>();
    if (label != nullptr && *label != '\0') {
        // The text box is as large as the button. A height of 84 gets font size 28, while 64, or
        // exactly 70, gets 22.
        makeLabel(image.object(), "Label", label, {0.5f, 0.5f}, {0, 0}, size,
                  size.y > 70 ? 28.0f : 22.0f);
    }
    return button;
}

ew::Object& makePanel(ew::Object& parent, const char* name, Vec2 size, Color dim, Color frame) {
    // The root fills the parent, so content added to it is placed relative to the parent's edges
    // and not to the frame.
    ew::Object& panel = ew::ui::makeElement(parent, name, ui_kit::stretch()).object();
    ui_kit::image(panel, "Dim", ui_kit::stretch(), dim);
    ui_kit::image(panel, "Frame", ui_kit::at({0.5f, 0.5f}, {0, 0}, size), frame, "rounded_rect");
    panel.setActive(false);
    return panel;
}

}  // namespace game

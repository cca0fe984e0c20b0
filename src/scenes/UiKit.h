#pragma once
// Building the game's interface in code, shared by every screen (the level display, the menus,
// the ad panels): placements on the 1280x720 reference canvas, images, labels and buttons.
// Each screen keeps its own colours and looks; menu screens add theirs in scenes/MenuUi.h.
#include <string>

#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTree.h"

namespace game {

namespace ui_kit {

// The top banner stays up from the main menu on, in every scene: each screen keeps this many
// reference px at the top free of its controls.
inline constexpr float kBannerStrip = 96;

// A box of `size` centred at `position` from the `anchor` point of the parent.
ew::ui::Placement at(ew::Vec2 anchor, ew::Vec2 position, ew::Vec2 size);
// The whole of the parent.
ew::ui::Placement stretch();
// The whole of the parent but the banner strip at its top.
ew::ui::Placement belowBanner();

ew::ui::Image& image(ew::Object& parent, const std::string& name, const ew::ui::Placement& p,
                     ew::Color color, const char* sprite = "");
// White bold text; labels never swallow taps.
ew::ui::Text& label(ew::Object& parent, const std::string& name, const std::string& text,
                    const ew::ui::Placement& p, float fontSize,
                    ew::ui::TextAlignment alignment = ew::ui::TextAlignment::MiddleCenter);

}  // namespace ui_kit

// The level display's forms, placed by anchor, position and size.
// A labelled button: an image with a text child (none for an empty label).
ew::ui::Button& makeButton(ew::Object& parent, const char* name, const char* label, ew::Vec2 anchor,
                           ew::Vec2 position, ew::Vec2 size, ew::Color color,
                           const char* sprite = "rounded_rect");
ew::ui::Text& makeLabel(ew::Object& parent, const char* name, const char* text, ew::Vec2 anchor,
                        ew::Vec2 position, ew::Vec2 size, float fontSize,
                        ew::ui::TextAlignment alignment = ew::ui::TextAlignment::MiddleCenter);
// A dialog: a dim layer over the whole screen (it takes the taps meant for what lies below)
// and a framed box of `size` in the middle. Inactive when made; content goes on the returned
// object.
ew::Object& makePanel(ew::Object& parent, const char* name, ew::Vec2 size, ew::Color dim,
                      ew::Color frame);

}  // namespace game

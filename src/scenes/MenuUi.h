#pragma once
// The building blocks of the menu screens, on top of the game's interface kit
// (scenes/UiKit.h): panels over a dimmed screen, screen titles, back buttons, sliders,
// switches, lock marks and counters of saved values. Laid out on the 1280x720
// reference canvas; the top 96 reference px stay clear for the banner.
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTree.h"
#include "scenes/UiKit.h"

namespace game::menu_ui {

using ui_kit::kBannerStrip;

namespace colors {
inline constexpr ew::Color kPanel{0.11f, 0.09f, 0.16f, 0.94f};
inline constexpr ew::Color kPanelEdge{0.98f, 0.78f, 0.22f, 0.9f};
inline constexpr ew::Color kDim{0, 0, 0, 0.6f};
inline constexpr ew::Color kGold{0.98f, 0.72f, 0.16f, 1};
inline constexpr ew::Color kRed{0.82f, 0.22f, 0.16f, 1};
inline constexpr ew::Color kGreen{0.26f, 0.66f, 0.30f, 1};
inline constexpr ew::Color kBlue{0.22f, 0.45f, 0.84f, 1};
inline constexpr ew::Color kGrey{0.40f, 0.40f, 0.46f, 1};
inline constexpr ew::Color kText{1, 1, 1, 1};
inline constexpr ew::Color kSoftText{0.86f, 0.84f, 0.92f, 1};
}  // namespace colors

using ui_kit::at;
using ui_kit::image;
using ui_kit::label;
using ui_kit::stretch;

ew::ui::Button& button(ew::Object& parent, const std::string& name, const std::string& text,
                       const ew::ui::Placement& p, ew::Color color,
                       const char* sprite = "rounded_rect");

// A panel: a dim layer over the whole screen (it takes the taps meant for what lies below) and
// a framed box of `size` in the middle, with a title. Inactive when made. Returns the box.
struct Panel {
    ew::Object* root = nullptr;  // the object to activate
    ew::Object* box = nullptr;   // where the content goes
};
Panel panel(ew::Object& parent, const std::string& name, ew::Vec2 size, const std::string& title);

// A full screen of the menu with its title below the banner strip.
ew::Object& screen(ew::Object& parent, const std::string& name, const std::string& title);
// The round back button at the top-left, below the banner strip.
ew::ui::Button& backButton(ew::Object& screen, const std::string& name);

// A padlock drawn from sprites, centred in its parent.
ew::Object& lockMark(ew::Object& parent, const std::string& name, float size);

// A horizontal slider with a label on its left; value 0..1.
ew::ui::Slider& slider(ew::Object& parent, const std::string& name, const std::string& text,
                       ew::Vec2 position);
// An on/off switch with a label on its left.
ew::ui::Toggle& toggle(ew::Object& parent, const std::string& name, const std::string& text,
                       ew::Vec2 position);

// Calls fn when the button is clicked, while the target is alive.
template <class T, class F>
void onClick(ew::ui::Button& b, T& target, F fn) {
    ew::Ref<T> ref(target);
    b.onClick.addListener([ref, fn] {
        if (T* t = ref.get())
            fn(*t);
    });
}

// Shows `mark` while `cost` is hidden: a bought card's button says so instead of its price.
class OwnedMark : public ew::Component {
  public:
    ew::Ref<ew::Object> cost;
    ew::Ref<ew::Object> mark;
    void lateUpdate() override;
};

// Shows a saved whole number (coins, experience), read again twice a second in real time.
class SavedNumberText : public ew::Component {
  public:
    std::string key;
    void onEnable() override { refresh(); }
    void update() override;
    void refresh();

  private:
    float sinceRead_ = 0;
};

}  // namespace game::menu_ui

/*
 * Draws the state of a SimulatedAds provider as UI. installAdOverlay() builds the whole tree once,
 * with the full-screen panel and the banner strips inactive, and stores references to the parts
 * that change. From then on update() copies the provider's session and on-screen banners into
 * those parts and keeps no ad state of its own. Control runs the other way at one point: the close
 * button calls closeFullScreen() on the provider, and the panel goes when update() next finds no
 * session. The overlay and the button hold plain pointers to the provider, which must outlive
 * them.
 */
#include "platform/ads/SimulatedAdOverlay.h"

#include <cmath>
#include <string>

#include "platform/ads/SimulatedAds.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTree.h"

namespace ew::ads {

namespace {

constexpr Color kBackdrop{0.06f, 0.07f, 0.10f, 1};
constexpr Color kMarker{1.0f, 0.84f, 0.10f, 1};
constexpr Color kBannerColor{0.16f, 0.40f, 0.78f, 0.96f};
constexpr Color kBar{0.25f, 0.75f, 0.35f, 1};

// A box of fixed size: both anchors fall on one point, and position is the offset from it. Y grows
// downward, so the close button's anchor {1, 0} with offset {-24, 24} puts it 24 units in from the
// top right corner.
ui::Placement at(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    return {anchor, anchor, pivot, position, size};
}

ui::Image& image(Object& parent, const char* name, const ui::Placement& p, Color color) {
    auto& img = ui::makeElement(parent, name, p).object().addComponent<ui::Image>();
    img.color = color;
    return img;
}

ui::Text& text(Object& parent, const char* name, const ui::Placement& p, float size, Color color,
               const char* value = "") {
    auto& t = ui::makeElement(parent, name, p).object().addComponent<ui::Text>();
    t.text = value;
    t.fontSize = size;
    t.color = color;
    t.bold = true;
    t.alignment = ui::TextAlignment::MiddleCenter;
    // A label must not catch the tap meant for what lies under it, such as the close button.
    t.raycastTarget = false;
    return t;
}

const char* title(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "Interstitial ad";
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial";
        case AdFormat::AppOpen:
            return "App-open ad";
        case AdFormat::Banner:
            return "Banner";
    }
    // Covers a value that no case names. Without a default case the compiler can still warn about
    // a format added later.
    return "";
}

// Where a banner sits: anchored to an edge or corner of the screen.
ui::Placement bannerPlacement(AdPosition position, const AdSize& size) {
    const Vec2 wh{static_cast<float>(size.width), static_cast<float>(size.height)};
    // Width 0 means as wide as the screen, so the anchors span the whole edge: a size of {0, 50}
    // at Bottom gives anchors {0, 1} and {1, 1} and a size of {0, 50}.
    const bool fullWidth = size.width == 0;
    const bool top = position == AdPosition::Top || position == AdPosition::TopLeft ||
                     position == AdPosition::TopRight;
    // Anything but the three top positions goes to the bottom edge, and x stays centred unless a
    // corner is named.
    const float y = top ? 0.0f : 1.0f;
    float x = 0.5f;
    if (position == AdPosition::TopLeft || position == AdPosition::BottomLeft)
        x = 0.0f;
    if (position == AdPosition::TopRight || position == AdPosition::BottomRight)
        x = 1.0f;
    if (fullWidth)
        return {{0, y}, {1, y}, {0.5f, y}, {0, 0}, {0, wh.y}};
    // The pivot equals the anchor, so the strip extends inward from its edge: 320x50 at TopRight
    // has {1, 0} for both and sits flush in that corner.
    return {{x, y}, {x, y}, {x, y}, {0, 0}, wh};
}

}  // namespace

SimulatedAdOverlay& installAdOverlay(Engine& engine, SimulatedAds& ads) {
    engine.beginBuild();
    ui::Canvas& canvas =
        ui::makeCanvas(engine, "SimulatedAdOverlay", SimulatedAdOverlay::kSortOrder);
    // Never larger than the same size on a canvas of another mode: a banner stays inside the
    // strip that the screens keep free for it, whatever the window's shape.
    canvas.scaleMode = ui::ScaleMode::Fit;
    Object& root = canvas.object();
    engine.dontDestroyOnLoad(root);
    auto& overlay = root.addComponent<SimulatedAdOverlay>();
    overlay.ads_ = &ads;

    for (int i = 0; i < SimulatedAdOverlay::kBannerSlots; ++i) {
        ui::Image& strip = image(root, "Banner", {}, kBannerColor);
        Object& s = strip.object();
        overlay.banners_[static_cast<std::size_t>(i)] = {
            Ref<Object>(s),
            Ref<ui::Text>(text(s, "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 18,
                               Color::white()))};
        // The slot has an empty placement until update() gives it a banner, and update() sets the
        // placement before it activates the slot.
        s.setActive(false);
    }

    // The full-screen ad: its backdrop takes every tap meant for the game below.
    Object& full =
        image(root, "FullScreenAd", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, kBackdrop)
            .object();
    overlay.fullScreen_ = full;
    image(full, "MarkerBack", at({0, 0}, {0, 0}, {24, 24}, {330, 56}), kMarker).raycastTarget =
        false;
    text(full, "Marker", at({0, 0}, {0, 0}, {24, 24}, {330, 56}), 26, Color::black(),
         "SIMULATED AD");
    overlay.title_ = text(full, "Title", at({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -80}, {1000, 90}), 64,
                          Color::white());
    overlay.unit_ = text(full, "Unit", at({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 40}), 24,
                         Color(0.7f, 0.7f, 0.75f, 1));
    overlay.status_ = text(full, "Status", at({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 70}, {1000, 50}), 34,
                           Color::white());
    image(full, "ProgressBack", at({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 140}, {800, 20}),
          Color(0.2f, 0.2f, 0.25f, 1))
        .raycastTarget = false;
    ui::Image& bar =
        image(full, "Progress", at({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 140}, {800, 20}), kBar);
    bar.fillMethod = ui::FillMethod::Horizontal;
    bar.raycastTarget = false;
    overlay.progress_ = bar;
    ui::Image& close =
        image(full, "CloseAdButton", at({1, 0}, {1, 0}, {-24, 24}, {200, 64}), Color::white());
    close.sprite = "rounded_rect";
    text(close.object(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 28,
         Color::black(), "Close  X");
    auto& button = close.object().addComponent<ui::Button>();
    SimulatedAds* sim = &ads;
    // closeFullScreen() checks closable() itself, so a tap that comes too early changes nothing.
    button.onClick.addListener([sim] { sim->closeFullScreen(); });
    overlay.closeButton_ = close.object();
    full.setActive(false);
    engine.endBuild();
    return overlay;
}

void SimulatedAdOverlay::update() {
    if (ads_ == nullptr)
        return;
    const auto& session = ads_->session();
    if (Object* full = fullScreen_.get()) {
        if (full->activeSelf() != session.has_value())
            full->setActive(session.has_value());
    }
    if (session) {
        const SimulatedAds::Session& s = *session;
        if (ui::Text* t = title_.get())
            t->text = title(s.ad.format);
        if (ui::Text* t = unit_.get())
            t->text = "ad unit " + s.unitId;
        // These defaults, no text and a full bar, stay for an app-open ad and for an interstitial
        // whose countdown is over.
        std::string status;
        float fill = 1;
        // Only rewarded formats have a duration. Seconds are rounded up: at 3.2 s of a 15 s video,
        // 11.8 s are left, the text says 12 and the bar stands at about 0.21.
        if (s.duration > 0) {
            const double left = std::max(0.0, s.duration - s.elapsed);
            status = s.rewardEarned
                         ? "Reward earned - you may close the ad"
                         : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) +
                               " s  (closing now gives no reward)";
            fill = static_cast<float>(std::min(1.0, s.elapsed / s.duration));
        } else if (!s.closable()) {
            // Not closable means elapsed is below countdown, so left is above 0: with a countdown
            // of 5 at 1.5 s the text says 4 and the bar stands at 0.3.
            const double left = s.countdown - s.elapsed;
            status =
                "You can close this ad in " + std::to_string(static_cast<int>(std::ceil(left)));
            fill = static_cast<float>(std::min(1.0, s.elapsed / std::max(s.countdown, 1e-6)));
        }
        if (ui::Text* t = status_.get())
            t->text = status;
        if (ui::Image* p = progress_.get())
            p->setFillAmount(fill);
        // Rewarded and app-open sessions have a countdown of 0, so their button is there from the
        // first update.
        if (Object* c = closeButton_.get()) {
            if (c->activeSelf() != s.closable())
                c->setActive(s.closable());
        }
    }

    const std::vector<SimulatedAds::BannerState> shown = ads_->bannersOnScreen();
    for (std::size_t i = 0; i < banners_.size(); ++i) {
        Object* slot = banners_[i].root.get();
        if (slot == nullptr)
            continue;
        // Slots are filled by index and not tied to a view: when a banner goes, the later ones
        // move up a slot, which is why placement and label are written again each frame. Banners
        // beyond kBannerSlots get no strip.
        const bool use = i < shown.size();
        if (use) {
            const SimulatedAds::BannerState& b = shown[i];
            if (auto* rect = slot->getComponent<ui::UIRect>()) {
                const ui::Placement p = bannerPlacement(b.position, b.size);
                rect->anchorMin = p.anchorMin;
                rect->anchorMax = p.anchorMax;
                rect->pivot = p.pivot;
                rect->anchoredPosition = p.position;
                rect->sizeDelta = p.size;
            }
            if (ui::Text* t = banners_[i].label.get())
                t->text = std::string("SIMULATED BANNER  ") + sizeName(b.size) + "  " + b.unitId;
        }
        if (slot->activeSelf() != use)
            slot->setActive(use);
    }
}

}  // namespace ew::ads

/*
 * Turns hits on the dragon into an arrow near the screen's edge. HurtDirection pairs a hit's
 * source with the health update that follows and raises its counter; HitMarkers compares that
 * counter with the last value it saw, asks place for a position and turn, then fades the arrow
 * out. The two share nothing but lastFrom and hits, so several hits between two updates show as
 * one arrow, toward the latest.
 */
#include "scenes/HitMarkers.h"

#include <cmath>

#include "game_state/GameConstants.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"

namespace game {

void HurtDirection::receive(const msg::HitFrom& m) {
    pending_ = m.from;
    hasPending_ = true;
}

// A health change with no source waiting isn't counted. Clearing the flag makes each source count
// once.
void HurtDirection::receive(const msg::UpdateHealth&) {
    if (!hasPending_)
        return;
    hasPending_ = false;
    lastFrom = pending_;
    ++hits;
}

bool HitMarkers::place(ew::Vec3 from, ew::Vec2& offset, float& degrees) {
    const ew::Camera* cam = ew::Camera::main();
    if (cam == nullptr)
        return false;
    const ew::Vec2 screen = ew::Camera::screenSize();
    const ew::Vec3 s = cam->worldToScreenPoint(from);
    ew::Vec2 d;
    if (s.z > 0.1f) {
        d = {s.x - screen.x * 0.5f, s.y - screen.y * 0.5f};
    } else {
        // Behind the camera: toward the bottom of the screen, on the side it lies.
        const ew::Vec3 local = cam->transform().inverseTransformPoint(from);
        // y points down here, so the positive second part sends the arrow to the lower half; the
        // added 1 keeps it from reaching zero.
        d = {local.x, std::fabs(local.z) + 1.0f};
        d = {d.x * screen.x, d.y * screen.y};
    }
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < 1e-3f)
        return false;
    // With d of unit length, k is the ellipse's radius in that direction: 560 straight right, 280
    // straight down.
    d = {d.x / len, d.y / len};
    // Onto the edge of an ellipse inside the screen's border.
    const float k =
        1.0f / std::sqrt((d.x * d.x) / (kEdgeX * kEdgeX) + (d.y * d.y) / (kEdgeY * kEdgeY));
    offset = {d.x * k, d.y * k};
    degrees = std::atan2(d.y, d.x) * ew::mathf::kRad2Deg;
    return true;
}

void HitMarkers::update() {
    ew::ui::Image* image = marker.get();
    if (image == nullptr)
        return;
    // Each dragon has its own counter, so each needs its own seen value.
    const HurtDirection* source = GameConstants::levelPart != 0 ? ground.get() : flight.get();
    int& seen = GameConstants::levelPart != 0 ? seenGround_ : seenFlight_;
    const double now = time().unscaledTime;
    if (source != nullptr && source->hits != seen) {
        // Marked as seen even when place fails, so that hit isn't tried again later.
        seen = source->hits;
        ew::Vec2 offset;
        float degrees = 0;
        if (place(source->lastFrom, offset, degrees)) {
            if (auto* rect = image->object().getComponent<ew::ui::UIRect>())
                rect->anchoredPosition = offset;
            // place measures the angle with y down, hence the minus.
            image->transform().setLocalRotation(ew::Quat::euler(0, 0, -degrees));
            image->object().setActive(true);
            hideAt_ = now + kShowSeconds;
        }
    }
    if (!image->object().activeSelf())
        return;
    const float left = static_cast<float>(hideAt_ - now);
    if (left <= 0) {
        image->object().setActive(false);
        return;
    }
    // Full strength for the first 0.45 s, then a linear fade: 0.225 s left gives 0.5.
    image->color.a = ew::mathf::clamp01(left / (kShowSeconds * 0.5f));
}

}  // namespace game

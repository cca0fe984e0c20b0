/*
 * Slides a row of children sideways until the first active one sits at x = 0. Each lateUpdate()
 * picks the target again, eases the shared offset towards it and has place() write the children's
 * positions. start() snaps, so the row first appears without a slide.
 */
#include "platform/ui/CardRow.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UIRect.h"

namespace ew::ui {

float CardRow::findTarget() const {
    const Object& row = object();
    for (std::size_t i = 0; i < row.childCount(); ++i) {
        // With pitch 300 and child 2 first active, the target is -600.
        if (row.child(i).activeSelf())
            return -static_cast<float>(i) * pitch;
    }
    return target_;
}

void CardRow::place() {
    const Object& row = object();
    for (std::size_t i = 0; i < row.childCount(); ++i) {
        if (UIRect* r = row.child(i).getComponent<UIRect>())
            r->anchoredPosition.x = static_cast<float>(i) * pitch + offset_;
    }
}

void CardRow::snap() {
    target_ = findTarget();
    offset_ = target_;
    place();
}

void CardRow::start() {
    snap();
}

void CardRow::lateUpdate() {
    target_ = findTarget();
    if (offset_ == target_)
        return;
    const float dt = time().unscaledDeltaTime;
    if (slideSeconds <= 0) {
        offset_ = target_;
    } else {
        // Exponential ease: about 95 % of the way in slideSeconds.
        const float k = 1.0f - std::exp(-3.0f * dt / slideSeconds);
        offset_ += (target_ - offset_) * k;
        // The ease only approaches the target; this ends it, so later frames return early.
        if (std::fabs(target_ - offset_) < 0.5f)
            offset_ = target_;
    }
    place();
}

}  // namespace ew::ui

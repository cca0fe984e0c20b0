/*
 * Gives drawn elements their screen rect, their final colour and, for images, the part of the rect
 * a linear fill covers. The colour is the element's own times its control's tint, with the group
 * alpha applied last.
 */
#include "platform/ui/Graphic.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIRect.h"

namespace ew::ui {

UIRect* Graphic::rect() const {
    return object().getComponent<UIRect>();
}

Rect Graphic::screenRect() const {
    return layoutOf(object()).screenRect();
}

Color Graphic::tint() const {
    const Selectable* s = tintSource_.get();
    // White leaves the colour unchanged when multiplied in.
    return s != nullptr ? s->tint() : Color::white();
}

Color Graphic::drawColor(float groupAlpha) const {
    Color c = color * tint();
    c.a *= groupAlpha;
    return c;
}

void Image::setFillAmount(float amount) {
    // NaN is turned into 0 explicitly, so the stored amount stays within 0..1.
    fillAmount_ = std::isnan(amount) ? 0.0f : mathf::clamp01(amount);
}

Rect Image::filledRect(const Rect& r) const {
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            // At width 200 and amount 0.25, w is 50: origin 1 starts at xMax - 50, any other
            // origin at x.
            const float w = r.width * fillAmount_;
            return fillOrigin == 1 ? Rect(r.xMax() - w, r.y, w, r.height)
                                   : Rect(r.x, r.y, w, r.height);
        }
        case FillMethod::Vertical: {
            // y grows downward: filling from the bottom keeps the bottom edge.
            const float h = r.height * fillAmount_;
            return fillOrigin == 1 ? Rect(r.x, r.y, r.width, h)
                                   : Rect(r.x, r.yMax() - h, r.width, h);
        }
        case FillMethod::None:
        case FillMethod::Radial360:
            return r;
    }
    return r;
}

}  // namespace ew::ui

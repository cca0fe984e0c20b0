/*
 * Turns anchors, pivot and size into a rect and a screen mapping. layoutOf() climbs to the nearest
 * canvas, or to the root, then applies layoutIn() on the way back down, so each element is placed
 * in a parent already laid out.
 */
#include "platform/ui/UIRect.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"

namespace ew::ui {

Rect Layout::screenRect() const {
    const Vec2 a = toScreen.apply(local.min());
    const Vec2 b = toScreen.apply(local.max());
    return Rect::fromMinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                            {std::max(a.x, b.x), std::max(a.y, b.y)});
}

void UIRect::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    sizeDelta = {};
}

Layout UIRect::layoutIn(const Layout& parent) const {
    const Rect& p = parent.local;
    const Vec2 boxMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    const Vec2 boxMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    const Vec2 box = boxMax - boxMin;
    const Vec2 size = box + sizeDelta;
    const Vec2 pivotPoint = boxMin + scale(box, pivot) + anchoredPosition;

    const Vec3& s = transform().localScale();
    Layout out;
    // The origin is the pivot point, so scaling leaves the pivot in place. In a parent 1280 wide,
    // anchors 0 to 1 with sizeDelta.x -20 and pivot 0.5 give a width of 1260, from -630 to 630.
    out.local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    out.toScreen.offset = parent.toScreen.apply(pivotPoint);
    out.toScreen.scale = scale(parent.toScreen.scale, {s.x, s.y});
    return out;
}

Layout UIRect::layout() const {
    return layoutOf(object());
}

Canvas* UIRect::canvas() const {
    return canvasOf(object());
}

Layout layoutOf(const Object& object) {
    // Checked before the UIRect: an object with both is laid out by its canvas, and the climb ends
    // here.
    if (const Canvas* c = object.getComponent<Canvas>())
        return c->layout();
    Layout parent;
    if (const Object* p = object.parent()) {
        parent = layoutOf(*p);
    } else {
        parent.local = Rect(0, 0, Canvas::kReferenceResolution.x, Canvas::kReferenceResolution.y);
    }
    if (const UIRect* r = object.getComponent<UIRect>())
        return r->layoutIn(parent);
    return parent;
}

Canvas* canvasOf(const Object& object) {
    for (const Object* o = &object; o != nullptr; o = o->parent()) {
        if (Canvas* c = o->getComponent<Canvas>())
            return c;
    }
    return nullptr;
}

}  // namespace ew::ui

#pragma once
// Layout of one UI element inside its parent, in reference pixels (the canvas's 1280x720 units).
//
// Coordinates follow the screen: (0, 0) is the parent's top-left corner and y grows downward, so
// anchor (0, 0) is the parent's top-left, (1, 1) its bottom-right, and a positive
// anchoredPosition.y moves the element down.
//
//   anchor box  = the parent's rect between anchorMin and anchorMax (a point when they are equal)
//   size        = anchor box size + sizeDelta
//   pivot point = anchor box corner + anchor box size * pivot + anchoredPosition
//   the rect spans size around the pivot point, pivot (0, 0) at its top-left.
//
// The x and y of the object's Transform local scale scale the element and everything under it
// about its pivot (a health bar with its pivot at its left edge shrinks toward the left).
// Rotation and the Transform's position play no part in layout and hits; a turn about z only
// turns how the element is drawn, about its pivot (a dial's needle).
#include "platform/core/Component.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

namespace ew::ui {

class Canvas;

// Where an element's local space (origin at its pivot point, reference px) lands on the screen:
// screen = offset + scale * local, per axis.
struct ScreenMapping {
    Vec2 offset;
    Vec2 scale{1, 1};
    constexpr Vec2 apply(Vec2 local) const {
        return {offset.x + scale.x * local.x, offset.y + scale.y * local.y};
    }
};

// An element's computed layout: its rect in its own local space and the mapping to the screen.
struct Layout {
    Rect local;
    ScreenMapping toScreen;
    Rect screenRect() const;  // normalised, so a negative scale still gives a positive size
};

class UIRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Fills the parent exactly.
    void stretchToParent();
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // This element's layout inside a parent laid out as `parent`. Pure: reads the fields and
    // the Transform scale only.
    Layout layoutIn(const Layout& parent) const;

    // Computed from the chain of parents up to the canvas (a walk: fine for single queries; the
    // tree walks of EventSystem and forEachGraphic lay out top-down instead).
    Layout layout() const;
    Rect screenRect() const { return layout().screenRect(); }
    Vec2 screenCenter() const { return screenRect().center(); }
    // Size in reference px before any scale.
    Vec2 size() const { return layout().local.size(); }

    // The canvas this element is laid out in: the nearest at or above its object.
    Canvas* canvas() const;
};

// The layout of any object: a canvas lays out the full screen, an object with a UIRect is laid
// out in its parent, any other object takes its parent's layout. Outside every canvas, the
// parent is a 1280x720 screen at scale 1.
Layout layoutOf(const Object& object);
Canvas* canvasOf(const Object& object);

}  // namespace ew::ui

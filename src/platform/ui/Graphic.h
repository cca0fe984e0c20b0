#pragma once
// Drawn UI elements. Each sits on an object with a UIRect, which gives its rect; the renderer
// draws them in tree order (see forEachGraphic in UiTree.h) and fingers hit the top-most one
// whose raycastTarget is set.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec.h"

namespace ew::ui {

class Selectable;
class UIRect;

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    UIRect* rect() const;  // on the same object, or null
    Rect screenRect() const;

    // Whether a finger at screenPx hits this element laid out at `screen`.
    virtual bool raycastHit(Vec2 screenPx, const Rect& screen) const {
        return screen.contains(screenPx);
    }

    // The colour a control puts over this graphic for its pressed and disabled looks (white
    // when no control targets it). The drawn colour is color * tint(), alpha times the groups'.
    Color tint() const;
    Color drawColor(float groupAlpha) const;

  private:
    friend class Selectable;
    Ref<Selectable> tintSource_;
};

// How an image shows its fill amount. None draws the whole image.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  public:
    std::string sprite;  // sprite name; empty draws a plain rectangle in the colour
    FillMethod fillMethod = FillMethod::None;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
    // the top. Radial360: 0 starts at the bottom, 1 left, 2 top, 3 right.
    int fillOrigin = 0;
    bool fillClockwise = true;  // Radial360 only
    bool preserveAspect = false;

    // Kept within 0..1.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);

    // The part of `rect` that a horizontal or vertical fill covers; all of it otherwise.
    Rect filledRect(const Rect& rect) const;

  private:
    float fillAmount_ = 1;
};

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }

    std::string text;
    float fontSize = 14;  // reference px; drawn at fontSize * the layout's scale
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;
};

}  // namespace ew::ui

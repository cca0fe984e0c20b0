/*
 * Handles presses, clicks and drags for the controls and picks their tint. A control and its
 * graphic point at each other, and link() keeps both ends in step. pressedBy_ holds the finger
 * that is down. A toggle or slider stores its new value and updates its visuals before listeners
 * run, so a callback sees the finished state.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/ui/CanvasGroup.h"

namespace ew::ui {

// --- Selectable ---

void Selectable::setTargetGraphic(Graphic* graphic) {
    // Set for null too, which keeps awake() and start() from picking a graphic of their own.
    targetExplicit_ = true;
    link(graphic);
}

void Selectable::link(Graphic* graphic) {
    // Another control may have claimed the old graphic since, so its back link is cleared only
    // while it still names this control.
    if (Graphic* old = target_.get(); old != nullptr && old->tintSource_ == this) {
        old->tintSource_.reset();
    }
    target_ = Ref<Graphic>(graphic);
    if (graphic != nullptr)
        graphic->tintSource_ = Ref<Selectable>(this);
}

void Selectable::awake() {
    if (!targetExplicit_)
        link(object().getComponent<Graphic>());
}

void Selectable::start() {
    // A builder may add the image after the control.
    if (!targetExplicit_ && target_.get() == nullptr)
        link(object().getComponent<Graphic>());
}

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupStateOf(object()).interactable;
}

Color Selectable::tint() const {
    if (!isInteractable())
        return colors.disabled;
    return pressedBy_ >= 0 ? colors.pressed : colors.normal;
}

void Selectable::onPointerDown(PointerEventData& data) {
    if (isInteractable())
        pressedBy_ = data.pointerId;
}

void Selectable::onPointerUp(PointerEventData& data) {
    // There is no interactable check: a control switched off mid-press must still let go, or it
    // would look pressed once switched on again.
    if (data.pointerId == pressedBy_)
        pressedBy_ = -1;
}

// --- Button ---

void Button::click() {
    if (isInteractable())
        onClick.invoke();
}

// --- Toggle ---

void Toggle::awake() {
    Selectable::awake();
    showCheckmark();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_)
        return;
    setIsOnWithoutNotify(on);
    onValueChanged.invoke(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showCheckmark();
}

void Toggle::showCheckmark() {
    if (Graphic* g = checkmark.get())
        g->setEnabled(isOn_);
}

void Toggle::onPointerClick(PointerEventData&) {
    if (isInteractable())
        setIsOn(!isOn_);
}

// --- Slider ---

float Slider::clampValue(float v) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    // A stored NaN is unequal to itself, so set() would report a change on each later call.
    if (std::isnan(v))
        v = lo;
    v = mathf::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

bool Slider::set(float v, bool notify) {
    const float next = clampValue(v);
    const bool changed = next != value_;
    value_ = next;
    // Runs even when the value is unchanged, so a new range shows: with minValue 0 and value 5,
    // raising maxValue from 10 to 20 and setting 5 again moves the fill from half to a quarter,
    // without notifying.
    updateVisuals();
    if (changed && notify)
        onValueChanged.invoke(value_);
    return changed;
}

void Slider::setValue(float v) {
    set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

float Slider::normalizedValue() const {
    return mathf::inverseLerp(minValue, maxValue, value_);
}

void Slider::setNormalizedValue(float t) {
    setValue(mathf::lerp(minValue, maxValue, t));
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    // In layout space y grows downward, so "bottom" is anchor 1.
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
    // At t = 0.25 a left-to-right fill spans 0 to 0.25 with the handle at 0.25; a right-to-left
    // one spans 0.75 to 1 with the handle at 0.75.
    const float lo = reversed ? 1 - t : 0;
    const float hi = reversed ? 1 : t;
    const float at = reversed ? 1 - t : t;
    if (UIRect* fill = fillRect.get()) {
        if (horizontal) {
            fill->anchorMin = {lo, 0};
            fill->anchorMax = {hi, 1};
        } else {
            fill->anchorMin = {0, lo};
            fill->anchorMax = {1, hi};
        }
    }
    if (UIRect* handle = handleRect.get()) {
        if (horizontal) {
            handle->anchorMin = {at, 0};
            handle->anchorMax = {at, 1};
        } else {
            handle->anchorMin = {0, at};
            handle->anchorMax = {1, at};
        }
    }
}

void Slider::setFromScreen(Vec2 p) {
    const Rect r = layoutOf(object()).screenRect();
    float t = 0;
    switch (direction) {
        case SliderDirection::LeftToRight:
            t = (p.x - r.x) / r.width;
            break;
        case SliderDirection::RightToLeft:
            t = (r.xMax() - p.x) / r.width;
            break;
        case SliderDirection::TopToBottom:
            t = (p.y - r.y) / r.height;
            break;
        case SliderDirection::BottomToTop:
            t = (r.yMax() - p.y) / r.height;
            break;
    }
    // A rect of zero width or height gives infinity or NaN, and the press then leaves the value
    // alone. A finger past an end counts as that end: left to right over x 100 to 300, x 250 gives
    // 0.75 and x 340 gives 1.
    if (std::isfinite(t))
        setNormalizedValue(mathf::clamp01(t));
}

void Slider::onPointerDown(PointerEventData& data) {
    Selectable::onPointerDown(data);
    if (isInteractable())
        setFromScreen(data.position);
}

void Slider::onDrag(PointerEventData& data) {
    if (isInteractable())
        setFromScreen(data.position);
}

}  // namespace ew::ui

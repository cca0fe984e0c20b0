#pragma once
// Controls a finger can work: buttons, toggles and sliders. A control reacts only while it is
// interactable: its own flag set, active and enabled, and every canvas group above allowing it.
// A control that does not react still catches the finger, so the press does not fall through.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIRect.h"

namespace ew::ui {

// Tints over the target graphic for each look.
struct ColorBlock {
    Color normal = Color::white();
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    bool interactable = true;
    ColorBlock colors;

    // The graphic that shows this control's looks; the one on the same object (taken when the
    // control wakes or starts) unless set.
    Graphic* targetGraphic() const { return target_.get(); }
    void setTargetGraphic(Graphic* graphic);

    bool isInteractable() const;
    bool isPressed() const { return pressedBy_ >= 0 && isInteractable(); }
    Color tint() const;  // disabled, pressed or normal colour

    void awake() override;
    void start() override;
    void onDisable() override { pressedBy_ = -1; }
    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;

  private:
    void link(Graphic* graphic);
    Ref<Graphic> target_;
    bool targetExplicit_ = false;
    int pressedBy_ = -1;  // pointer id holding the control down
};

class Button : public Selectable, public PointerClickHandler {
  public:
    UIEvent<> onClick;

    // A click as if by a finger: runs onClick when interactable. onClick.invoke() runs it always.
    void click();
    void onPointerClick(PointerEventData&) override { click(); }
};

class Toggle : public Selectable, public PointerClickHandler {
  public:
    UIEvent<bool> onValueChanged;
    Ref<Graphic> checkmark;  // enabled while the toggle is on

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);  // notifies when it changes
    void setIsOnWithoutNotify(bool on);

    void awake() override;
    void onPointerClick(PointerEventData&) override;

  private:
    void showCheckmark();
    bool isOn_ = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue that a finger sets by pressing or dragging along the
// slider's rect. The fill and the handle, when set, follow the value through their anchors.
class Slider : public Selectable, public DragHandler {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<UIRect> fillRect;    // anchored from the start edge to the value
    Ref<UIRect> handleRect;  // anchored at the value
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);  // clamped (and rounded with wholeNumbers); notifies when it changes
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void awake() override { updateVisuals(); }
    void onPointerDown(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;

  private:
    float clampValue(float v) const;
    bool set(float v, bool notify);
    void setFromScreen(Vec2 screenPx);
    void updateVisuals();
    float value_ = 0;
};

}  // namespace ew::ui

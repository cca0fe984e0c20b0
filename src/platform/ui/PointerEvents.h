#pragma once
// What the UI event system tells elements about fingers, and the interfaces a component derives
// from to be told. See EventSystem.h for who receives what and when.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace ew::ui {

// One record per finger, owned by the event system and reused for every press of that finger:
// its address stays valid for the life of the event system and it always shows the finger's
// latest position, so a component may keep a pointer to it and read it later.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position;       // screen px, latest (after the release: where the finger left)
    Vec2 pressPosition;  // screen px of the last press
    Vec2 delta;          // screen px moved by the last move
    bool pressed = false;
    bool dragging = false;          // moved beyond the drag threshold with a drag receiver
    bool eligibleForClick = false;  // no drag happened since the press
    Ref<Object> hit;            // top-most element under the finger at the last press or release
    Ref<Object> pointerPress;   // receives the release
    Ref<Object> pointerClick;   // clicked when released over it again
    Ref<Object> pointerDrag;    // receives the drag events
    float dragThresholdPx = 0;  // the threshold of this press, in screen px
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& data) = 0;
};

// The release of a finger that pressed this element, wherever the finger is then.
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& data) = 0;
};

// A release over the element that was pressed, without a drag in between.
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& data) = 0;
};

// Every move of a finger that pressed this element, below the drag threshold too.
class PointerMoveHandler {
  public:
    virtual ~PointerMoveHandler() = default;
    virtual void onPointerMove(PointerEventData& data) = 0;
};

class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& data) = 0;
};

// Once the finger has moved beyond the drag threshold from the press, then on every move.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& data) = 0;
};

class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& data) = 0;
};

// A component that takes press, release, click and drag events and ignores them unless a
// subclass overrides the handler. Taking drags, it keeps a drag from reaching its parents.
class EventTrigger : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler {
  public:
    void onPointerDown(PointerEventData&) override {}
    void onPointerUp(PointerEventData&) override {}
    void onPointerClick(PointerEventData&) override {}
    void onBeginDrag(PointerEventData&) override {}
    void onDrag(PointerEventData&) override {}
    void onEndDrag(PointerEventData&) override {}
};

}  // namespace ew::ui

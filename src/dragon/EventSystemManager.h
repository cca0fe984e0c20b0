#pragma once
// Touch relay of the ground area of the top-down controls: keeps the last press, release and
// drag as flags and records for the fireball launcher and the fire breath, which clear them.
#include "platform/ui/PointerEvents.h"

namespace game {

class EventSystemManager : public ew::ui::EventTrigger {
  public:
    bool isDragged = false;
    bool isPointerUp = false;
    bool isPointerDown = false;
    // Records owned by the event system, one per finger, always at its latest position.
    const ew::ui::PointerEventData* eventdata = nullptr;      // last press
    const ew::ui::PointerEventData* dragEventData = nullptr;  // last drag

    void OnPointerDown(const ew::ui::PointerEventData& data);
    void OnPointerUp(const ew::ui::PointerEventData& data);
    void OnDrag(const ew::ui::PointerEventData& data);

    void onPointerDown(ew::ui::PointerEventData& data) override { OnPointerDown(data); }
    void onPointerUp(ew::ui::PointerEventData& data) override { OnPointerUp(data); }
    void onDrag(ew::ui::PointerEventData& data) override { OnDrag(data); }
};

}  // namespace game

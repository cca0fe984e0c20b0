#include "dragon/EventSystemManager.h"

namespace game {

void EventSystemManager::OnPointerDown(const ew::ui::PointerEventData& data) {
    eventdata = &data;
    isPointerUp = false;
    isPointerDown = true;
    // A drag released while no consumer looked (the fireball cool-down) belongs to the old
    // press; left set, it would make this press's release count as a drag too.
    isDragged = false;
}

void EventSystemManager::OnPointerUp(const ew::ui::PointerEventData& /*data*/) {
    isPointerUp = true;
    isPointerDown = false;
}

void EventSystemManager::OnDrag(const ew::ui::PointerEventData& data) {
    dragEventData = &data;
    isDragged = true;
}

}  // namespace game

#pragma once
// Turns fingers into UI events. Add it with engine.addSystem<ui::EventSystem>(engine) next to
// the InputSystem; in its frameBegin it first makes the InputSystem apply this frame's queue
// (whichever of the two was added first), then walks the frame's pointer events in order:
//
//  press    the top-most element under the finger that takes raycasts (an active Graphic with
//           raycastTarget, not under a canvas group that lets fingers through; canvases by
//           sortOrder, then tree order) is the hit. Its nearest object (itself or an ancestor)
//           with a PointerDownHandler gets onPointerDown and later the release; the nearest
//           with a PointerClickHandler and the nearest with a DragHandler are noted.
//  move     the pressed object's PointerMoveHandlers get every move. Once the finger is
//           dragThreshold reference px (of the drag object's canvas) or more from the press, the
//           drag object gets onBeginDrag and onDrag, then onDrag on every further move.
//  release  the pressed object gets onPointerUp wherever the finger is; the click object gets
//           onPointerClick when no drag began and the finger is released over it again; a drag
//           ends with onEndDrag.
//
// Only enabled components on active objects are told; a press on a control that does not
// react still stops there. Events are sent whatever the time scale, so a paused game's menus
// work. Handlers may activate, deactivate or destroy objects; later events of the frame see it.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vec.h"
#include "platform/ui/PointerEvents.h"

namespace ew {
class Engine;
class InputSystem;
}  // namespace ew

namespace ew::ui {

class Canvas;
class Graphic;
class UIRect;

class EventSystem : public EngineSystem {
  public:
    static constexpr float kDefaultDragThreshold = 10;  // reference px

    explicit EventSystem(Engine& engine);
    ~EventSystem() override;

    // The engine's event system, or null. A scan of the engine's systems: cache the result.
    static EventSystem* of(Engine& engine);

    float dragThreshold = kDefaultDragThreshold;

    void frameBegin(Engine& engine) override;

    // --- Queries ---
    // The top-most element under a screen point that takes raycasts, or null.
    Graphic* raycast(Vec2 screenPx) const;
    Object* elementAt(Vec2 screenPx) const;
    bool isPointerOverUI(Vec2 screenPx) const { return raycast(screenPx) != nullptr; }
    // Whether a finger that is down is over an element.
    bool isPointerOverUI(int pointerId) const;

    // The record of a finger; created on its first press and kept for the life of the system.
    PointerEventData* pointerData(int pointerId) const;

    // Start-time lookups (they walk the trees): the first element of that object name in the
    // engine's canvases, in canvas creation order and depth first, inactive ones included.
    UIRect* findElement(std::string_view name) const;
    // Where a scripted click on that element presses: the centre of its screen rect. Empty when
    // there is no such element or it is not active.
    std::optional<Vec2> screenCenterOf(std::string_view name) const;

  private:
    InputSystem* input();
    PointerEventData& record(int pointerId);
    void pressed(PointerEventData& d, Vec2 at);
    void moved(PointerEventData& d, Vec2 to);
    void released(PointerEventData& d, Vec2 at);

    Engine& engine_;
    InputSystem* input_ = nullptr;
    std::vector<std::unique_ptr<PointerEventData>> records_;
};

}  // namespace ew::ui

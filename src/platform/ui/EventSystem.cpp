/*
 * Turns one frame's pointer events into calls on handler components in the UI tree. frameBegin
 * feeds the input system's events in order to pressed, moved and released, which share one record
 * per pointer id. The press chooses the receiving objects by raycast and a walk up the ancestors;
 * moves and the release go to those stored objects, and the release raycasts again only to see
 * whether a click counts. The queries at the end use the same raycast and records, so they agree
 * with what a press would hit.
 */
#include "platform/ui/EventSystem.h"

#include <climits>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiTree.h"

namespace ew::ui {

namespace {

// Disabled or inactive components do not count, so nearestWith passes over an object whose only H
// is disabled and goes on to its parent.
template <class H>
bool hasHandler(const Object& o) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.componentAt(i);
        if (c.isActiveAndEnabled() && dynamic_cast<H*>(&c) != nullptr)
            return true;
    }
    return false;
}

template <class H>
Object* nearestWith(Object* from) {
    // The walk begins at the object itself, so its own handler wins over an ancestor's. A null
    // start gives null, which is how a press on empty space ends up with no receivers.
    for (Object* o = from; o != nullptr; o = o->parent()) {
        if (hasHandler<H>(*o))
            return o;
    }
    return nullptr;
}

// Tells every enabled handler of type H on the target, in component order. A handler may change
// the object (add components, deactivate it), so the count and state are read afresh each step.
template <class H, class Call>
void send(const Ref<Object>& target, Call call) {
    // An empty target is normal here: a press may find no object for one or more of the roles.
    Object* o = target.get();
    if (o == nullptr)
        return;
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
        Component& c = o->componentAt(i);
        if (!c.isActiveAndEnabled())
            continue;
        if (auto* h = dynamic_cast<H*>(&c))
            call(*h);
    }
}

// Tests the object before its children and finishes one child's subtree before the next, so the
// first match in tree order wins.
Object* findByName(Object& o, std::string_view name) {
    if (o.name() == name)
        return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (Object* found = findByName(o.child(i), name))
            return found;
    }
    return nullptr;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    records_.reserve(10);
}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::of(Engine& engine) {
    return engine.system<EventSystem>();
}

InputSystem* EventSystem::input() {
    // Only a found system is cached. While there is none the lookup is repeated, so the input
    // system may be added later.
    if (input_ == nullptr)
        input_ = InputSystem::of(engine_);
    return input_;
}

PointerEventData* EventSystem::pointerData(int pointerId) const {
    for (const auto& r : records_) {
        if (r->pointerId == pointerId)
            return r.get();
    }
    return nullptr;
}

PointerEventData& EventSystem::record(int pointerId) {
    if (PointerEventData* d = pointerData(pointerId))
        return *d;
    // The vector holds pointers, so when it grows the records themselves stay where they are and
    // addresses handed out by pointerData remain valid.
    records_.push_back(std::make_unique<PointerEventData>());
    records_.back()->pointerId = pointerId;
    return *records_.back();
}

void EventSystem::frameBegin(Engine& engine) {
    InputSystem* in = input();
    if (in == nullptr)
        return;
    in->frameBegin(engine);
    for (const PointerEvent& e : in->frameEvents()) {
        // Any phase creates a missing record. A move with no press before it just stores position
        // and delta.
        PointerEventData& d = record(e.pointerId);
        switch (e.phase) {
            case PointerPhase::Down:
                pressed(d, e.position);
                break;
            case PointerPhase::Move:
                moved(d, e.position);
                break;
            case PointerPhase::Up:
                released(d, e.position);
                break;
        }
    }
}

void EventSystem::pressed(PointerEventData& d, Vec2 at) {
    // The record still holds the finger's previous press, so its press state is reset before a
    // handler can see it.
    d.position = at;
    d.pressPosition = at;
    d.delta = {};
    d.pressed = true;
    d.dragging = false;
    d.eligibleForClick = true;

    Graphic* g = raycast(at);
    Object* hit = g != nullptr ? &g->object() : nullptr;
    d.hit = Ref<Object>(hit);
    // The three walks are independent and may end on different objects: on a button inside a
    // draggable list, the click can belong to the button and the drag to the list.
    Object* click = nearestWith<PointerClickHandler>(hit);
    Object* down = nearestWith<PointerDownHandler>(hit);
    Object* drag = nearestWith<DragHandler>(hit);
    d.pointerClick = Ref<Object>(click);
    // Something that only clicks still owns the press, so its release reaches it.
    d.pointerPress = Ref<Object>(down != nullptr ? down : click);
    d.pointerDrag = Ref<Object>(drag);
    const Canvas* canvas = drag != nullptr ? canvasOf(*drag) : nullptr;
    // Converted once per press to screen px, the unit that moved compares in: a threshold of 10 at
    // scale factor 2 gives 20. Without a drag object or canvas the factor is 1.
    d.dragThresholdPx = dragThreshold * (canvas != nullptr ? canvas->scaleFactor() : 1.0f);

    send<PointerDownHandler>(d.pointerPress, [&d](PointerDownHandler& h) { h.onPointerDown(d); });
}

void EventSystem::moved(PointerEventData& d, Vec2 to) {
    // The delta needs the old position, so it is taken before the position is overwritten.
    d.delta = to - d.position;
    d.position = to;
    if (!d.pressed)
        return;
    send<PointerMoveHandler>(d.pointerPress, [&d](PointerMoveHandler& h) { h.onPointerMove(d); });
    // With no drag object the finger stays eligible for a click however far it moves.
    if (!d.pointerDrag)
        return;
    if (!d.dragging) {
        const Vec2 off = d.position - d.pressPosition;
        // Squares are compared to avoid a root. With a threshold of 20, an offset of (12, 16)
        // gives 400 against 400, which is not less, so the drag begins.
        if (off.lengthSquared() < d.dragThresholdPx * d.dragThresholdPx)
            return;
        // The flags change before onBeginDrag so that handlers see the drag as begun. They hold
        // until the release: moving back within the threshold neither ends the drag nor restores
        // the click.
        d.dragging = true;
        d.eligibleForClick = false;
        send<BeginDragHandler>(d.pointerDrag, [&d](BeginDragHandler& h) { h.onBeginDrag(d); });
    }
    send<DragHandler>(d.pointerDrag, [&d](DragHandler& h) { h.onDrag(d); });
}

void EventSystem::released(PointerEventData& d, Vec2 at) {
    // A release away from the last reported position moves the finger there first.
    if (d.pressed && at != d.position)
        moved(d, at);
    d.position = at;
    if (!d.pressed)
        return;
    // Cleared before the handlers run, so isPointerOverUI(pointerId) is already false inside
    // onPointerUp and onPointerClick.
    d.pressed = false;

    // The element under the finger is looked up before onPointerUp is sent, so a handler that
    // hides or moves elements does not change where the release landed.
    Graphic* g = raycast(at);
    Object* hit = g != nullptr ? &g->object() : nullptr;
    d.hit = Ref<Object>(hit);
    Object* clickHere = nearestWith<PointerClickHandler>(hit);

    send<PointerUpHandler>(d.pointerPress, [&d](PointerUpHandler& h) { h.onPointerUp(d); });
    // The nearest click objects are compared, not the hits: pressing a button's label and
    // releasing on its icon still clicks. The null check keeps a press and release over nothing
    // from matching.
    if (d.eligibleForClick && clickHere != nullptr && d.pointerClick.get() == clickHere) {
        send<PointerClickHandler>(d.pointerClick,
                                  [&d](PointerClickHandler& h) { h.onPointerClick(d); });
    }
    if (d.dragging) {
        send<EndDragHandler>(d.pointerDrag, [&d](EndDragHandler& h) { h.onEndDrag(d); });
    }
    d.dragging = false;
    d.eligibleForClick = false;
    // The receivers are dropped only after the last send, since the calls above resolve them.
    d.pointerPress.reset();
    d.pointerClick.reset();
    d.pointerDrag.reset();
}

Graphic* EventSystem::raycast(Vec2 screenPx) const {
    Graphic* best = nullptr;
    int bestOrder = INT_MIN;
    // Later canvases of equal sortOrder lie on top, as they draw later.
    for (Canvas* c : Canvas::all()) {
        if (&c->engine() != &engine_ || !c->isActiveAndEnabled())
            continue;
        if (best != nullptr && c->sortOrder < bestOrder)
            continue;
        // A canvas takes over only if it has a hit, so a higher canvas with nothing at this point
        // leaves the lower one's element in place.
        if (Graphic* g = raycastCanvas(*c, screenPx)) {
            best = g;
            bestOrder = c->sortOrder;
        }
    }
    return best;
}

Object* EventSystem::elementAt(Vec2 screenPx) const {
    Graphic* g = raycast(screenPx);
    return g != nullptr ? &g->object() : nullptr;
}

bool EventSystem::isPointerOverUI(int pointerId) const {
    const PointerEventData* d = pointerData(pointerId);
    return d != nullptr && d->pressed && isPointerOverUI(d->position);
}

UIRect* EventSystem::findElement(std::string_view name) const {
    for (Canvas* c : Canvas::all()) {
        // Canvas::all() is not limited to one engine, so canvases of others are skipped here as in
        // raycast.
        if (&c->engine() != &engine_)
            continue;
        if (Object* o = findByName(c->object(), name)) {
            if (UIRect* r = o->getComponent<UIRect>())
                return r;
        }
    }
    return nullptr;
}

std::optional<Vec2> EventSystem::screenCenterOf(std::string_view name) const {
    const UIRect* r = findElement(name);
    // findElement also returns inactive elements, which a click could not reach.
    if (r == nullptr || !r->object().activeInHierarchy())
        return std::nullopt;
    return r->screenCenter();
}

}  // namespace ew::ui

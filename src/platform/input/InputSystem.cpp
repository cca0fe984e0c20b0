/*
 * Turns input fed at arbitrary moments into state that changes once per frame. Feeding calls
 * append to queue_; frameBegin swaps that queue into applied_ and runs apply() on each entry,
 * which updates held keys, edges, fingers, overrides and the pad. Axis sources and the screen size
 * bypass the queue. Edges and pointer events last until the next applied frame, while held state
 * carries over.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"

namespace ew {

std::optional<Axis> axisFromName(std::string_view name) {
    if (name == "Horizontal")
        return Axis::Horizontal;
    if (name == "Vertical")
        return Axis::Vertical;
    return std::nullopt;
}

std::string_view axisName(Axis axis) {
    return axis == Axis::Horizontal ? "Horizontal" : "Vertical";
}

InputSystem::InputSystem() {
    // Room for a busy frame of a few fingers, so steady play never grows these.
    queue_.reserve(64);
    applied_.reserve(64);
    frameEvents_.reserve(64);
    pointers_.reserve(10);
}

InputSystem* InputSystem::of(Engine& engine) {
    return engine.system<InputSystem>();
}

void InputSystem::pointerDown(int pointerId, Vec2 screenPx) {
    queue_.push_back({Kind::PointerDown, pointerId, screenPx});
}
void InputSystem::pointerMove(int pointerId, Vec2 screenPx) {
    queue_.push_back({Kind::PointerMove, pointerId, screenPx});
}
void InputSystem::pointerUp(int pointerId, Vec2 screenPx) {
    queue_.push_back({Kind::PointerUp, pointerId, screenPx});
}
// Key::Count is dropped here because apply() uses the key as a bitset index, and test() throws for
// a position out of range.
void InputSystem::keyDown(Key key) {
    if (key != Key::Count)
        queue_.push_back({Kind::KeyDown, 0, {}, key});
}
void InputSystem::keyUp(Key key) {
    if (key != Key::Count)
        queue_.push_back({Kind::KeyUp, 0, {}, key});
}
void InputSystem::setAxisOverride(Axis axis, float value) {
    // The value is queued as given and clamped in apply(), so appliedInputs() shows the unclamped
    // number. Key::Escape only fills the field before axis and is not read for this kind.
    queue_.push_back({Kind::AxisOverride, 0, {}, Key::Escape, axis, value});
}
void InputSystem::clearAxisOverride(Axis axis) {
    queue_.push_back({Kind::AxisClear, 0, {}, Key::Escape, axis});
}
void InputSystem::padButtonDown(PadButton button) {
    if (button != PadButton::Count)
        queue_.push_back({Kind::PadDown, 0, {}, Key::Escape, Axis::Horizontal, 0, button});
}
void InputSystem::padButtonUp(PadButton button) {
    if (button != PadButton::Count)
        queue_.push_back({Kind::PadUp, 0, {}, Key::Escape, Axis::Horizontal, 0, button});
}
void InputSystem::setPadStick(Vec2 stick) {
    // Only sticks beyond the unit disc are shortened: (3, 4) becomes (0.6, 0.8), while (0.3, 0.4)
    // passes unchanged.
    if (stick.lengthSquared() > 1)
        stick = stick.normalized();
    queue_.push_back({Kind::PadStick, 0, stick});
}

void InputSystem::setScreenSize(Vec2 px) {
    // A minimised window reports 0; keep layout divisions finite.
    screenSize_ = {std::max(px.x, 1.0f), std::max(px.y, 1.0f)};
}

// Acts without waiting for a frame and stays until cleared, so it is clamped here rather than in
// apply().
void InputSystem::setAxisSource(Axis axis, float value) {
    sources_[index(axis)] = mathf::clamp(value, -1.0f, 1.0f);
}
void InputSystem::clearAxisSource(Axis axis) {
    sources_[index(axis)].reset();
}

float InputSystem::keyboardAxis(Axis axis) const {
    const bool neg = axis == Axis::Horizontal ? (getKey(Key::Left) || getKey(Key::A))
                                              : (getKey(Key::Down) || getKey(Key::S));
    const bool pos = axis == Axis::Horizontal ? (getKey(Key::Right) || getKey(Key::D))
                                              : (getKey(Key::Up) || getKey(Key::W));
    // Opposite keys held together cancel to 0, and two keys for the same side still count once.
    return static_cast<float>(pos) - static_cast<float>(neg);
}

float InputSystem::getAxis(Axis axis) const {
    // Tests whether a value is set, not what it is, so an override of 0 holds the axis still
    // against a source or pressed keys.
    if (const auto& o = overrides_[index(axis)])
        return *o;
    if (const auto& s = sources_[index(axis)])
        return *s;
    return keyboardAxis(axis);
}

// The result points into pointers_, so do not hold it across a frameBegin, where presses and
// releases add and erase entries.
const Pointer* InputSystem::pointer(int pointerId) const {
    for (const Pointer& p : pointers_) {
        if (p.id == pointerId)
            return &p;
    }
    return nullptr;
}

Pointer* InputSystem::findPointer(int pointerId) {
    for (Pointer& p : pointers_) {
        if (p.id == pointerId)
            return &p;
    }
    return nullptr;
}

// Records the release at the given position, which may differ from the finger's last move, then
// removes the finger. Pointers from findPointer() must not be used afterwards.
void InputSystem::releasePointer(int pointerId, Vec2 at) {
    frameEvents_.push_back({PointerPhase::Up, pointerId, at});
    std::erase_if(pointers_, [pointerId](const Pointer& p) { return p.id == pointerId; });
}

void InputSystem::apply(const Queued& q) {
    switch (q.kind) {
        case Kind::PointerDown:
            // A lost release (focus change, a script pressing twice) must not leave a stuck
            // finger behind: end the old press where the new one starts.
            if (findPointer(q.pointerId) != nullptr)
                releasePointer(q.pointerId, q.position);
            pointers_.push_back({q.pointerId, q.position, q.position});
            frameEvents_.push_back({PointerPhase::Down, q.pointerId, q.position});
            break;
        case Kind::PointerMove:
            if (Pointer* p = findPointer(q.pointerId)) {
                p->position = q.position;
                frameEvents_.push_back({PointerPhase::Move, q.pointerId, q.position});
            }
            break;
        case Kind::PointerUp:
            if (findPointer(q.pointerId) != nullptr)
                releasePointer(q.pointerId, q.position);
            break;
        case Kind::KeyDown:
            // Only a change of held state makes an edge, so repeated downs of a held key give one.
            // A down and an up in the same queue set both edges and leave the key not held.
            if (!held_.test(index(q.key))) {
                held_.set(index(q.key));
                down_.set(index(q.key));
            }
            break;
        case Kind::KeyUp:
            if (held_.test(index(q.key))) {
                held_.reset(index(q.key));
                up_.set(index(q.key));
            }
            break;
        case Kind::AxisOverride:
            overrides_[index(q.axis)] = mathf::clamp(q.value, -1.0f, 1.0f);
            break;
        case Kind::AxisClear:
            overrides_[index(q.axis)].reset();
            break;
        case Kind::PadDown:
            if (!padHeld_.test(index(q.button))) {
                padHeld_.set(index(q.button));
                padDown_.set(index(q.button));
            }
            break;
        case Kind::PadUp:
            if (padHeld_.test(index(q.button))) {
                padHeld_.reset(index(q.button));
                padUp_.set(index(q.button));
            }
            break;
        case Kind::PadStick:
            // The stick travels in the position field, already limited by setPadStick().
            padStick_ = q.position;
            break;
    }
}

void InputSystem::frameBegin(Engine& engine) {
    const std::uint64_t frame = engine.time().frameCount;
    // appliedFrame_ starts at 0, so input stays queued while the frame count is 0.
    if (frame == appliedFrame_)
        return;
    appliedFrame_ = frame;
    // Edges must be cleared before the queue is applied, or the new ones would be lost. The held
    // sets are left alone.
    down_.reset();
    up_.reset();
    padDown_.reset();
    padUp_.reset();
    frameEvents_.clear();
    // Swapped, not copied: both keep their room, so steady play allocates nothing.
    applied_.swap(queue_);
    // After the swap queue_ holds the previous frame's inputs; left there, they would be applied
    // again next frame. Input fed during the frame collects here, leaving applied_ readable.
    queue_.clear();
    for (const Queued& q : applied_)
        apply(q);
}

}  // namespace ew

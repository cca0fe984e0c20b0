/*
 * Each canvas joins one static list when constructed and leaves it when destroyed;
 * collectInDrawOrder() filters that list by engine and sorts it. Sizing runs from screenSize()
 * through scaleFactor() to size() and layout(). The factor is recomputed on each call, so a
 * changed mode or screen size needs no notification.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/input/InputSystem.h"

namespace ew::ui {

namespace {

std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

Canvas::Canvas() {
    registry().push_back(this);
}

Canvas::~Canvas() {
    std::erase(registry(), this);
}

std::span<Canvas* const> Canvas::all() {
    // The span views the live list, so creating or destroying a canvas invalidates it.
    return registry();
}

Vec2 Canvas::screenSize() const {
    // A null result is looked up again on the next call.
    if (input_ == nullptr)
        input_ = InputSystem::of(engine());
    return input_ != nullptr ? input_->screenSize() : InputSystem::kDefaultScreenSize;
}

float Canvas::scaleFactorFor(ScaleMode mode, Vec2 reference, Vec2 screen) {
    const float byWidth = reference.x > 0 ? screen.x / reference.x : 1.0f;
    const float byHeight = reference.y > 0 ? screen.y / reference.y : 1.0f;
    switch (mode) {
        case ScaleMode::MatchHeight:
            return byHeight;
        case ScaleMode::MatchWidth:
            return byWidth;
        case ScaleMode::Fit:
            return std::min(byWidth, byHeight);
        case ScaleMode::ConstantPixelSize:
            return 1.0f;
    }
    return 1.0f;
}

float Canvas::scaleFactor() const {
    const float f = scaleFactorFor(scaleMode, referenceResolution, screenSize());
    // A zero-sized screen gives 0, which size() and layout() would divide by.
    return f > 0 ? f : 1.0f;
}

Vec2 Canvas::size() const {
    return screenSize() / scaleFactor();
}

Layout Canvas::layout() const {
    const float f = scaleFactor();
    const Vec2 s = screenSize() / f;
    // At 1920x1080 with the defaults, f is 1.5 and the rect 1280x720.
    return {Rect(0, 0, s.x, s.y), ScreenMapping{{0, 0}, {f, f}}};
}

void Canvas::collectInDrawOrder(const Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : registry()) {
        if (&c->engine() == &engine && c->isActiveAndEnabled())
            out.push_back(c);
    }
    // Insertion sort: stable, allocation-free, and there are only a handful.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        std::size_t j = i;
        // Strict > keeps equal sortOrders in creation order.
        while (j > 0 && out[j - 1]->sortOrder > c->sortOrder) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = c;
    }
}

}  // namespace ew::ui

#pragma once
// Walking a canvas's tree, and building one.
//
// forEachGraphic is the renderer's walk: every enabled graphic on an active object, in draw
// order, with its layout and the combined canvas groups, laid out top-down in one pass.
// raycastCanvas is the event system's walk: the same tree back to front.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"

namespace ew::ui {

namespace detail {

struct NodeParts {
    const UIRect* rect = nullptr;
    Graphic* graphic = nullptr;
    const CanvasGroup* group = nullptr;
    bool canvas = false;
};
NodeParts partsOf(const Object& object);

template <class F>
void walkDraw(const Object& o, const NodeParts& parts, const Layout& layout,
              const GroupState& groups, F& visit) {
    if (parts.graphic != nullptr && parts.graphic->enabled())
        visit(*parts.graphic, layout, groups);
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const Object& c = o.child(i);
        if (!c.activeSelf())
            continue;
        const NodeParts p = partsOf(c);
        if (p.canvas)
            continue;  // a root of its own
        const Layout l = p.rect != nullptr ? p.rect->layoutIn(layout) : layout;
        walkDraw(c, p, l, groups.under(p.group), visit);
    }
}

}  // namespace detail

// Where a canvas's own object starts: its full-screen layout and the groups above and on it.
GroupState rootGroups(const Canvas& canvas);

// visit(Graphic&, const Layout&, const GroupState&) for each graphic of the canvas, bottom first.
template <class F>
void forEachGraphic(const Canvas& canvas, F&& visit) {
    const Object& root = canvas.object();
    if (!canvas.isActiveAndEnabled())
        return;
    detail::walkDraw(root, detail::partsOf(root), canvas.layout(), rootGroups(canvas), visit);
}

// The top-most graphic of one canvas under a screen point that takes raycasts, or null.
Graphic* raycastCanvas(const Canvas& canvas, Vec2 screenPx);

// What the builders below set on a new element's UIRect.
struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
};

// A root object with a Canvas and a full-screen UIRect.
Canvas& makeCanvas(Engine& engine, std::string name, int sortOrder = 0);
// A child object with a UIRect laid out as `placement`.
UIRect& makeElement(Object& parent, std::string name, const Placement& placement = {});

}  // namespace ew::ui

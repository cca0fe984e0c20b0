/*
 * Finds the graphic under a screen point, and creates canvas and element objects. The hit search
 * carries layout and group state down from the canvas, so no object has to climb its parents
 * again. The draw walk in the header also uses partsOf() and rootGroups(), so a change to either
 * affects both drawing and hits.
 */
#include "platform/ui/UiTree.h"

#include "platform/core/Engine.h"

namespace ew::ui {

namespace detail {

NodeParts partsOf(const Object& object) {
    NodeParts p;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.componentAt(i);
        if (p.rect == nullptr) {
            if (const auto* r = dynamic_cast<const UIRect*>(&c)) {
                p.rect = r;
                continue;
            }
        }
        if (p.graphic == nullptr) {
            if (auto* g = dynamic_cast<Graphic*>(&c)) {
                p.graphic = g;
                continue;
            }
        }
        if (p.group == nullptr) {
            if (const auto* g = dynamic_cast<const CanvasGroup*>(&c)) {
                // A disabled group is passed over, so a later enabled one on the same object can
                // still count.
                if (g->enabled())
                    p.group = g;
                continue;
            }
        }
        if (dynamic_cast<const Canvas*>(&c) != nullptr)
            p.canvas = true;
    }
    return p;
}

}  // namespace detail

namespace {

Graphic* hitTest(const Object& o, const detail::NodeParts& parts, const Layout& layout,
                 const GroupState& groups, Vec2 p) {
    // Back to front: later siblings and their subtrees lie on top, a parent under its children.
    for (std::size_t i = o.childCount(); i-- > 0;) {
        const Object& c = o.child(i);
        if (!c.activeSelf())
            continue;
        const detail::NodeParts cp = detail::partsOf(c);
        // A nested canvas needs a raycastCanvas() call of its own, and it cuts off its subtree
        // here even while disabled.
        if (cp.canvas)
            continue;
        const Layout l = cp.rect != nullptr ? cp.rect->layoutIn(layout) : layout;
        // Children are tried before the parent's own rect is tested, so a child that sticks out of
        // its parent can still be hit. Null sends the search on to the sibling behind.
        if (Graphic* g = hitTest(c, cp, l, groups.under(cp.group), p))
            return g;
    }
    Graphic* g = parts.graphic;
    if (g != nullptr && groups.blocksRaycasts && g->raycastTarget && g->enabled() &&
        g->raycastHit(p, layout.screenRect())) {
        return g;
    }
    return nullptr;
}

}  // namespace

GroupState rootGroups(const Canvas& canvas) {
    const Object& root = canvas.object();
    // The search starts at the canvas's own object, so groups on its ancestors have to be folded
    // in here.
    const GroupState above = root.parent() != nullptr ? groupStateOf(*root.parent()) : GroupState{};
    return above.under(activeGroupOn(root));
}

Graphic* raycastCanvas(const Canvas& canvas, Vec2 screenPx) {
    if (!canvas.isActiveAndEnabled())
        return nullptr;
    const Object& root = canvas.object();
    return hitTest(root, detail::partsOf(root), canvas.layout(), rootGroups(canvas), screenPx);
}

Canvas& makeCanvas(Engine& engine, std::string name, int sortOrder) {
    Object& o = engine.createObject(std::move(name));
    o.setLayer(layers::kUI);
    o.addComponent<UIRect>().stretchToParent();
    Canvas& c = o.addComponent<Canvas>();
    c.sortOrder = sortOrder;
    return c;
}

UIRect& makeElement(Object& parent, std::string name, const Placement& placement) {
    Object& o = parent.engine().createObject(std::move(name), &parent);
    o.setLayer(layers::kUI);
    UIRect& r = o.addComponent<UIRect>();
    r.anchorMin = placement.anchorMin;
    r.anchorMax = placement.anchorMax;
    r.pivot = placement.pivot;
    r.anchoredPosition = placement.position;
    r.sizeDelta = placement.size;
    return r;
}

}  // namespace ew::ui

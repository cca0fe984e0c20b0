#pragma once
// The root of a UI tree. A canvas covers the whole screen; its elements are laid out in
// reference pixels and scaled to the screen by one factor, so the layout keeps its aspect:
//
//   MatchHeight (default): factor = screen height / reference height. The canvas is always
//       720 units high and as wide as the screen's aspect makes it (1280 at 16:9, 960 at 4:3),
//       so elements anchored to the right edge stay at the right edge.
//   MatchWidth: factor = screen width / reference width.
//   Fit: the smaller of the two, so the whole reference area is always visible.
//   ConstantPixelSize: factor 1.
//
// Canvases draw in sortOrder (higher on top), ties in creation order; inside a canvas, draw
// order is tree order: a parent before its children, later siblings on top. A canvas under
// another canvas is a root of its own (full screen, its own sortOrder) that activates with its
// parents.
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/ui/UIRect.h"

namespace ew {
class InputSystem;
}

namespace ew::ui {

enum class ScaleMode { MatchHeight, MatchWidth, Fit, ConstantPixelSize };

class Canvas : public Component {
  public:
    static constexpr Vec2 kReferenceResolution{1280, 720};

    Canvas();
    ~Canvas() override;

    Vec2 referenceResolution = kReferenceResolution;
    ScaleMode scaleMode = ScaleMode::MatchHeight;
    int sortOrder = 0;

    // Screen px, from the engine's InputSystem (1280x720 without one).
    Vec2 screenSize() const;
    float scaleFactor() const;  // screen px per reference px
    Vec2 size() const;          // in reference px: the screen size over the factor
    Layout layout() const;

    Vec2 referenceToScreen(Vec2 referencePx) const { return referencePx * scaleFactor(); }
    Vec2 screenToReference(Vec2 screenPx) const { return screenPx / scaleFactor(); }

    static float scaleFactorFor(ScaleMode mode, Vec2 reference, Vec2 screen);

    // Every live canvas of every engine, in creation order.
    static std::span<Canvas* const> all();
    // The active and enabled canvases of one engine in draw order (bottom first). Fills `out`
    // without allocating once it has the room.
    static void collectInDrawOrder(const Engine& engine, std::vector<Canvas*>& out);

  private:
    mutable InputSystem* input_ = nullptr;
};

}  // namespace ew::ui

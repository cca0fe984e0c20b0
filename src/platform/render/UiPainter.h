#pragma once
// Draws the UI trees of an engine's canvases (images from the sprite atlas, fill amounts,
// texts, canvas group alpha) over the 3D frame, in batches that share a texture. Part of the
// OpenGL backend; GLRenderer owns one.
#include <memory>

#include "platform/math/Vec.h"

namespace ew {

class Engine;

struct UiStats {
    int drawCalls = 0;
    int quads = 0;
    int triangles = 0;
    int texts = 0;
};

class UiPainter {
  public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    bool init(std::weak_ptr<bool> context);
    // drawable: framebuffer pixels; canvases lay out in their screen pixels, scaled to it.
    UiStats draw(Engine& engine, Vec2 drawable);
    int textRasterizations() const;

    // Quads drawn no smaller than their sprite sample the atlas's top level without working out
    // a level of detail; the same pixels (tests switch it off to compare).
    static inline bool topLevelWhenMagnified = true;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ew

#pragma once
// Internal to the OpenGL backend: soft round shadows laid on the ground under the renderers
// that cast them, one streamed batch after the opaque pass.
#include <vector>

#include "platform/render/GLRenderer.h"
#include "platform/render/GlFrame.h"
#include "platform/render/GlResources.h"

namespace ew::gl {

class ShadowPass {
  public:
    explicit ShadowPass(GlResources& resources) : res_(resources) {}

    void setGroundHeight(GLRenderer::GroundHeightFn fn) { ground_ = std::move(fn); }
    void draw(const Engine& engine, const FrameView& view, RenderStats& stats);

  private:
    bool groundAt(float x, float z, float& y) const;

    GlResources& res_;
    GLRenderer::GroundHeightFn ground_;
    std::vector<ShadowVertex> verts_;
};

}  // namespace ew::gl

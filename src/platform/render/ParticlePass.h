#pragma once
// Internal to the OpenGL backend: every particle of the engine as a camera-facing quad, in one
// streamed buffer drawn in batches: alpha ones first, then additive, one per texture.
#include <vector>

#include "platform/render/GlFrame.h"
#include "platform/render/GlResources.h"

namespace ew {

class Engine;
class ParticleSystem;
struct RenderStats;

namespace gl {

class ParticlePass {
  public:
    explicit ParticlePass(GlResources& resources) : res_(resources) {}

    void draw(const Engine& engine, const FrameView& view, RenderStats& stats);

  private:
    GlResources& res_;
    std::vector<ParticleVertex> verts_;
    std::vector<const ParticleSystem*> order_;
};

}  // namespace gl
}  // namespace ew

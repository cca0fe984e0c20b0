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

    // workOut: soft dot sprites large enough on screen take the program that works the dot
    // out rather than sampling it.
    void draw(const Engine& engine, const FrameView& view, bool workOut, RenderStats& stats);

  private:
    static bool drawnWhole(const FrameView& view, Vec3 c, Vec3 rx, Vec3 uy);

    GlResources& res_;
    std::vector<ParticleVertex> verts_;
    std::vector<std::uint8_t> softDot_;  // per quad: drawn by the soft dot program
    std::vector<const ParticleSystem*> order_;
};

}  // namespace gl
}  // namespace ew

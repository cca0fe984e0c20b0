#pragma once
// Internal to the OpenGL backend: the passes of the renderers' meshes. prepare() gathers the
// renderers the camera can see into three lists (sky, opaque sorted to save state changes,
// see-through far to near) and sets the frame's uniforms; the draw calls then take one list
// each, in the frame's order: sky, opaque, (shadows), see-through.
#include <vector>

#include "platform/render/GlFrame.h"
#include "platform/render/GlResources.h"

namespace ew {

class Camera;
class Engine;
struct RenderStats;

namespace gl {

class SurfacePass {
  public:
    explicit SurfacePass(GlResources& resources) : res_(resources) {}

    void prepare(const Engine& engine, const FrameView& view, const Camera& cam,
                 RenderStats& stats);
    void drawSky(const FrameView& view, RenderStats& stats);
    void drawOpaque(const FrameView& view, RenderStats& stats);
    // After other passes: the bindings are taken as unknown.
    void drawTransparent(const FrameView& view, RenderStats& stats);

  private:
    struct DrawItem {
        const Mesh* mesh;
        const Material* material;
        Mat4 model;
        float distance2;
        int program;
    };

    void setFrameUniforms(const FrameView& view, const Camera& cam);
    void collect(const Engine& engine, const FrameView& view, RenderStats& stats);
    void setMaterialUniforms(SurfaceProgram& p, int program, const Material& m);
    void drawItem(const DrawItem& item, const FrameView& view, RenderStats& stats);
    void drawRange(GLsizei first, GLsizei count, RenderStats& stats);

    GlResources& res_;
    Material fallbackMaterial_;
    std::vector<DrawItem> sky_, opaque_, transparent_;

    // What is bound now, so that equal neighbours in the lists skip the calls.
    int boundProgram_ = -1;
    GLuint boundTexture_ = 0;
    GLuint boundVao_ = 0;
    bool cullOn_ = false;
    // Material uniforms go up when a program meets another material than last time; the list
    // is sorted so that renderers sharing a material follow each other.
    const Material* lastMaterial_[kProgramCount] = {};
};

}  // namespace gl
}  // namespace ew

#pragma once
// The OpenGL drawing system. Each frame (draw()):
//  1. clear to the main camera's colour;
//  2. sky materials, then opaque renderers the camera can see (sorted to save state changes);
//  3. soft shadows on the ground under renderers that cast them;
//  4. see-through renderers far to near, then particles (additive and alpha batches);
//  5. the interface on top;
//  6. a requested screenshot, then the buffer swap.
// Particles are simulated in lateFrame, after the components moved their emitters.
// Each step is a pass of its own (SurfacePass, ShadowPass, ParticlePass, UiPainter) over the
// GPU objects in GlResources.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/EngineSystem.h"
#include "platform/math/Vec.h"

namespace ew {

class Window;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int objectsDrawn = 0;
    int objectsCulled = 0;
    int shadows = 0;
    int particles = 0;
    int uiQuads = 0;
    int texts = 0;
    int textRasterizations = 0;  // since the renderer started; grows only when a text changes
};

class GLRenderer : public EngineSystem {
  public:
    explicit GLRenderer(Window& window);
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // False when the shaders did not build (the log says why); draw() then only clears.
    bool ok() const;

    void lateFrame(Engine& engine) override;
    void draw(Engine& engine) override;

    // The parts of draw(): render into the back buffer, then show it.
    void render(Engine& engine);
    void present();
    bool presentOnDraw = true;
    bool drawInterface = true;
    // Large soft dot particles worked out in the shader, the same pixels as sampling the
    // texture but cheaper in software; false samples every sprite (tests compare the two).
    bool workOutSprites = true;

    // Writes the back buffer as a PNG now: valid after render() and before present().
    bool saveScreenshot(const std::filesystem::path& file);
    // Written by the next draw() just before it presents; the outcome is lastScreenshotOk().
    void requestScreenshot(std::filesystem::path file);
    bool screenshotPending() const;
    bool lastScreenshotOk() const;

    // Ground height under a world point, for laying shadows; the plane y = 0 by default.
    // Return false where there is no ground (no shadow is drawn there).
    using GroundHeightFn = std::function<bool(float x, float z, float& y)>;
    void setGroundHeight(GroundHeightFn fn);

    const RenderStats& stats() const;
    Vec2 viewportSize() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ew

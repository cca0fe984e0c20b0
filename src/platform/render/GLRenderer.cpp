/*
 * Draws an engine's frame with OpenGL: it clears the window, runs the scene passes through the
 * main camera and paints the interface on top. draw() is the whole path: copy the public switches
 * into Impl, render, serve a requested screenshot, then present if presentOnDraw is set; render()
 * and present() let a caller take those steps apart. The passes share one set of GL resources, one
 * FrameView per frame and a stats record that restarts with each frame. Without a camera of this
 * engine, or after a failed init, the scene is skipped, but the clear and an enabled interface
 * still happen.
 */
#include "platform/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GlFrame.h"
#include "platform/render/GlResources.h"
#include "platform/render/Light.h"
#include "platform/render/ParticlePass.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Screenshot.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/SurfacePass.h"
#include "platform/render/UiPainter.h"
#include "platform/render/Window.h"
#include "platform/services/Log.h"

namespace ew {

// Member order matters: resources is built from context and the passes from resources, so each
// must be declared after what it uses. Destruction runs the other way, passes before resources.
// The window is only referenced and must outlive the renderer.
struct GLRenderer::Impl {
    Window& window;
    std::weak_ptr<bool> context;
    bool ok = false;

    gl::GlResources resources;
    gl::SurfacePass surfaces{resources};
    gl::ShadowPass shadows{resources};
    gl::ParticlePass particles{resources};
    UiPainter ui;

    RenderStats stats;
    // Size of the last rendered frame, which screenshots read back; 1280x720 until the first one.
    Vec2 viewport{1280, 720};
    bool drawUi = true;
    bool workOutSprites = true;
    std::vector<std::uint8_t> readback;
    std::filesystem::path pendingShot;
    bool shotPending = false;
    bool lastShotOk = false;

    explicit Impl(Window& w) : window(w), context(w.contextToken()), resources(context) {}

    bool init() {
        bool good = resources.init();
        // ui.init stands left of && so that it runs even when the resources failed; the interface
        // can then still be drawn.
        good = ui.init(context) && good;
        ok = good;
        return good;
    }

    void render(Engine& engine) {
        stats = {};
        const Vec2 size = beginFrame();
        Camera* cam = Camera::main();
        // Camera::main() is shared by the whole process, so a camera belonging to another engine
        // counts as none and the screen clears to black.
        if (cam != nullptr && &cam->engine() != &engine)
            cam = nullptr;
        clear(cam);
        if (cam != nullptr && ok) {
            const gl::FrameView view = viewOf(engine, *cam, size);
            // Order matters: blended surfaces and particles come after the opaque ones, whose
            // colours they mix with.
            surfaces.prepare(engine, view, *cam, stats);
            surfaces.drawSky(view, stats);
            surfaces.drawOpaque(view, stats);
            shadows.draw(engine, view, stats);
            surfaces.drawTransparent(view, stats);
            particles.draw(engine, view, workOutSprites, stats);
        }
        // The interface lies over the scene, so scene depth and face winding must not reject it.
        // Unbinding the vertex array keeps later buffer binds from altering the one a pass left
        // bound.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
        if (drawUi)
            drawInterface(engine, size);
        stats.textRasterizations = ui.textRasterizations();
    }

    Vec2 beginFrame() {
        const Vec2 size = window.drawableSize();
        viewport = size;
        glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
        // glClear obeys the depth mask: with depth writes left off, the old depths would survive
        // into this frame.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        return size;
    }

    static void clear(const Camera* cam) {
        const Color c = cam != nullptr ? cam->clearColor : Color::black();
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    static gl::FrameView viewOf(const Engine& engine, const Camera& cam, Vec2 size) {
        // A window of zero height gets aspect 1 instead of a division by zero; 1280x720 gives
        // about 1.78.
        const float aspect = size.y > 0 ? size.x / size.y : 1;
        const CameraProjection proj = cam.projection();
        gl::FrameView view;
        // The view matrix applies first, then the projection. The culling planes below come from
        // this same product, so culling and drawing agree.
        view.viewProj = projectionMatrix(proj, aspect) * viewMatrix(proj);
        view.frustum = Frustum::fromViewProjection(view.viewProj);
        view.camPos = proj.position;
        view.camRot = proj.rotation;
        view.viewport = size;
        view.light = lightOf(engine);
        return view;
    }

    // The engine's first light; without one, a default afternoon sun.
    static gl::FrameLight lightOf(const Engine& engine) {
        gl::FrameLight l;
        for (const Light* light : RenderRegistry::lights().items()) {
            if (&light->engine() != &engine)
                continue;
            l.direction = light->direction();
            // Intensity scales the direct colour only; the ambient colours pass through unscaled.
            l.color = light->color * light->intensity;
            l.ambientSky = light->ambientSky;
            l.ambientGround = light->ambientGround;
            l.shadowStrength = light->shadowStrength;
            break;
        }
        return l;
    }

    void drawInterface(Engine& engine, Vec2 size) {
        const UiStats s = ui.draw(engine, size);
        stats.drawCalls += s.drawCalls;
        stats.triangles += s.triangles;
        stats.uiQuads += s.quads;
        stats.texts += s.texts;
    }

    bool screenshot(const std::filesystem::path& file) {
        const int w = static_cast<int>(viewport.x);
        const int h = static_cast<int>(viewport.y);
        if (w <= 0 || h <= 0)
            return false;
        readback.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        // Reads the back buffer, so this must run after rendering and before the swap, which
        // leaves its contents undefined.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readback.data());
        // Alpha is every fourth byte (3, 7, 11 and so on); forcing it to 255 keeps blending
        // leftovers from making the picture see-through.
        for (std::size_t i = 3; i < readback.size(); i += 4)
            readback[i] = 255;
        // OpenGL returns the bottom row first, while PNG stores the top row first.
        flipRows(readback, w, h);
        const bool good = writePng(file, w, h, readback);
        if (good) {
            Log::info("screenshot: " + file.string());
        } else {
            Log::error("screenshot: cannot write " + file.string());
        }
        return good;
    }
};

GLRenderer::GLRenderer(Window& window) : impl_(std::make_unique<Impl>(window)) {
    // init() creates GL objects, so the window's context has to be current before it runs.
    window.makeCurrent();
    if (!impl_->init())
        Log::error("renderer: shaders missing, only clearing the screen");
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
GLRenderer::~GLRenderer() = default;

bool GLRenderer::ok() const {
    return impl_->ok;
}

void GLRenderer::lateFrame(Engine& engine) {
    ParticleSystem::simulateAll(engine, engine.time().frameDeltaTime);
}

void GLRenderer::draw(Engine& engine) {
    impl_->drawUi = drawInterface;
    impl_->workOutSprites = workOutSprites;
    impl_->render(engine);
    if (impl_->shotPending) {
        // Cleared before the attempt, so a failed shot is not retried; lastScreenshotOk() tells
        // how it went.
        impl_->shotPending = false;
        impl_->lastShotOk = impl_->screenshot(impl_->pendingShot);
    }
    if (presentOnDraw)
        present();
}

// Leaves a requested screenshot pending and does not present; both wait for draw() or for the
// caller.
void GLRenderer::render(Engine& engine) {
    impl_->drawUi = drawInterface;
    impl_->workOutSprites = workOutSprites;
    impl_->render(engine);
}

void GLRenderer::present() {
    impl_->window.swap();
}

// Captures at once and leaves lastScreenshotOk() unchanged. Call it between render() and
// present().
bool GLRenderer::saveScreenshot(const std::filesystem::path& file) {
    return impl_->screenshot(file);
}

// Holds one request: a second call before the next draw() replaces the first path. Until that
// draw, lastScreenshotOk() still reports the earlier shot.
void GLRenderer::requestScreenshot(std::filesystem::path file) {
    impl_->pendingShot = std::move(file);
    impl_->shotPending = true;
}

bool GLRenderer::screenshotPending() const {
    return impl_->shotPending;
}
bool GLRenderer::lastScreenshotOk() const {
    return impl_->lastShotOk;
}

void GLRenderer::setGroundHeight(GroundHeightFn fn) {
    impl_->shadows.setGroundHeight(std::move(fn));
}

const RenderStats& GLRenderer::stats() const {
    return impl_->stats;
}

Vec2 GLRenderer::viewportSize() const {
    return impl_->viewport;
}

}  // namespace ew

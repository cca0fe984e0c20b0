#pragma once
// The game's window with its OpenGL 3.3 core context (SDL2). Mesa gives the context in
// software where there is no GPU, e.g. under Xvfb.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/Vec.h"

struct SDL_Window;

namespace ew {

struct WindowOptions {
    std::string title = "Emberwing";
    int width = 1280;  // px, landscape
    int height = 720;  // px
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;  // where the driver offers it; refused under Xvfb, which is fine
    bool hidden = false;
};

class Window {
  public:
    // Null (with the reason in *error, and in the log) when there is no display or no
    // OpenGL 3.3 core context.
    static std::unique_ptr<Window> open(const WindowOptions& options = {},
                                        std::string* error = nullptr);
    // Settings of the OpenGL driver read from the environment, set here before any other
    // thread starts (open sets them too, if not yet done).
    static void prepareDriver();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Vec2 size() const;          // window size in screen pixels (what pointer events use)
    Vec2 drawableSize() const;  // framebuffer pixels
    void swap();
    void makeCurrent();

    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    bool vsync() const { return vsync_; }  // whether the swap interval was accepted
    const std::string& glRendererName() const { return glRenderer_; }
    const std::string& glVersion() const { return glVersion_; }
    std::uint32_t windowId() const;
    SDL_Window* sdlWindow() const { return window_; }

    // Alive as long as the GL context: GPU resources check it before deleting themselves.
    const std::shared_ptr<bool>& contextToken() const { return contextToken_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::shared_ptr<bool> contextToken_;
    bool fullscreen_ = false;
    bool vsync_ = false;
    std::string glRenderer_;
    std::string glVersion_;
};

}  // namespace ew

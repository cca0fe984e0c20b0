#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

#include "platform/services/Log.h"

namespace ew {

namespace {

// Mesa's software renderer starts one drawing thread per core by default. With twice as many,
// measured on two cores with the game's own thread beside them, the flight draws a sixth
// faster and the ground fight no slower. No effect with a GPU, or once the user has chosen.
void chooseSoftwareRendererThreads() {
#if defined(__SANITIZE_ADDRESS__)
    // With the variable written in-process, LeakSanitizer's exit scan of the main thread's
    // thread-local blocks faults (a tool fault: the same count given from outside runs clean),
    // so sanitizer builds keep the driver's default.
    return;
#endif
    if (std::getenv("LP_NUM_THREADS") != nullptr)
        return;
    int cores = 0;
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
#endif
    if (cores <= 0)
        cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores <= 0)
        return;
    setenv("LP_NUM_THREADS", std::to_string(std::min(cores * 2, 16)).c_str(), 0);
}

// glGetString returns null when the query fails, and building a std::string from null is
// undefined, so an empty string stands in.
std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s != nullptr ? s : "";
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        Log::error("window: " + why);
        if (error != nullptr)
            *error = why;
        return nullptr;
    };
    prepareDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(std::string("no video: ") + SDL_GetError());
    }
    // With no display SDL falls back to a driver that shows nothing, where the GL driver's
    // swaps pile up memory (2 GB in seconds): only taken when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no display to show it on (DISPLAY and WAYLAND_DISPLAY are not set)");
    }
    // Game pads are a bonus: without them the window still opens. Pads plugged in already
    // arrive as plug-in events at the first pump.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::info(std::string("window: no game pad support: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (w->window_ == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(std::string("cannot create the window: ") + SDL_GetError());
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_ == nullptr) {
        return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    w->contextToken_ = std::make_shared<bool>(true);
    w->fullscreen_ = options.fullscreen;
    if (options.vsync) {
        // Adaptive first, then plain; a refusal (Xvfb) just means frames are not paced.
        w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    w->glRenderer_ = glString(GL_RENDERER);
    w->glVersion_ = glString(GL_VERSION);
    Log::info("window: " + w->glRenderer_ + ", OpenGL " + w->glVersion_ +
              (w->vsync_ ? ", vsync" : ", no vsync"));
    return w;
}

void Window::prepareDriver() {
    chooseSoftwareRendererThreads();
}

// The order matters: the token goes first, so holders of a weak_ptr see the context as gone before
// it really is, and the context is deleted before the window it was made for. Both handles may be
// null after a failed open().
Window::~Window() {
    contextToken_.reset();
    if (context_ != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    // The video subsystem stays up until the process ends: unloading the GL driver between
    // windows costs time and strands the driver's own allocations.
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
}

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// With a swap interval accepted, this call may wait for the display, which is what paces the
// frames.
void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen_)
        return;
    // fullscreen_ changes only after SDL accepts the switch, so after a refusal toggleFullscreen()
    // still starts from the real state.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    } else {
        Log::warning(std::string("window: fullscreen refused: ") + SDL_GetError());
    }
}

std::uint32_t Window::windowId() const {
    return SDL_GetWindowID(window_);
}

}  // namespace ew

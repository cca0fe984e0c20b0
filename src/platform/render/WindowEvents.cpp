/*
 * Drains SDL's event queue and hands each event to a translator tied to the input system. The
 * translator is built on the first pump that has an input system and is kept from then on; before
 * that, the queue is still emptied but just the quit event has an effect.
 */
#include "platform/render/WindowEvents.h"

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Window.h"
#include "platform/services/Log.h"

namespace ew {

WindowEvents::WindowEvents(Window& window, InputSystem* input) : window_(window), input_(input) {}

void WindowEvents::frameBegin(Engine& engine) {
    pump(engine);
}

void WindowEvents::pump(Engine& engine) {
    engine_ = &engine;
    if (!translator_) {
        if (input_ == nullptr)
            input_ = InputSystem::of(engine);
        if (input_ == nullptr) {
            // Nothing to feed: still honour the close button.
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) {
                if (e.type == SDL_QUIT)
                    engine.requestQuit();
            }
            return;
        }
        // The hooks go through engine_, which each pump sets again, so they reach the engine of
        // the current pump and not the one present when the translator was built.
        translator_.emplace(*input_, window_.size(),
                            SdlEventTranslator::Hooks{[this] { engine_->requestQuit(); },
                                                      [this] { window_.toggleFullscreen(); },
                                                      [this] { engine_->notifyForeground(); },
                                                      {},
                                                      [this] { engine_->notifyBackground(); }});
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        translator_->handle(e);
}

}  // namespace ew

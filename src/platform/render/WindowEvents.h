#pragma once
// Pumps the window's SDL events at the start of every frame into the engine's InputSystem (see
// SdlEventTranslator for the mapping), toggles fullscreen on F11 and asks the engine to quit
// when the window is closed. Add it before the InputSystem and the UI event system, so the
// events of a frame are applied in that same frame:
//
//   engine.addSystem<WindowEvents>(window);
//   engine.addSystem<InputSystem>();
#include <optional>

#include "platform/core/EngineSystem.h"
#include "platform/render/SdlEventTranslator.h"

namespace ew {

class Window;
class InputSystem;

class WindowEvents : public EngineSystem {
  public:
    // Without an input system given, the engine's own is found at the first frame.
    explicit WindowEvents(Window& window, InputSystem* input = nullptr);

    void frameBegin(Engine& engine) override;
    // The same pump, for loops that run without an engine frame (a start-up screen).
    void pump(Engine& engine);

    Window& window() { return window_; }

    // Null until the first pump found an input system.
    SdlEventTranslator* translator() { return translator_ ? &*translator_ : nullptr; }

  private:
    Window& window_;
    InputSystem* input_;
    Engine* engine_ = nullptr;
    std::optional<SdlEventTranslator> translator_;
};

}  // namespace ew

#pragma once
// Holds the process's remote-configuration client for the engine: its completions come back
// through the engine's post queue, and it goes (cancelling a request in flight) with the
// engine. Game code finds it through RemoteConfigSystem::of(engine); without it there is none.
#include <memory>

#include "platform/core/EngineSystem.h"
#include "platform/remote/RemoteConfig.h"

namespace ew {
class Engine;
}

namespace ew::remote {

class RemoteConfigSystem : public EngineSystem {
  public:
    // options.post is replaced by the engine's post queue.
    RemoteConfigSystem(Engine& engine, Options options);

    RemoteConfig& client() { return *client_; }
    static RemoteConfig* of(const Engine& engine);

  private:
    std::unique_ptr<RemoteConfig> client_;
};

}  // namespace ew::remote

#pragma once
// Plugs an advertising SDK into the frame loop: at the start of each frame the SDK advances by
// the frame's real time and delivers its queued answers. Game code finds the SDK through
// AdsSystem::sdkOf(engine); without the system there is none and ad calls do nothing.
#include <memory>

#include "platform/ads/AdsSdk.h"
#include "platform/core/EngineSystem.h"

namespace ew {
class Engine;
}

namespace ew::ads {

class AdsSystem : public EngineSystem {
  public:
    // The SDK's background and foreground notices reach the engine's components.
    AdsSystem(Engine& engine, std::unique_ptr<AdsSdk> sdk);

    AdsSdk& sdk() { return *sdk_; }
    static AdsSdk* sdkOf(const Engine& engine);

    void frameBegin(Engine& engine) override;

  private:
    std::unique_ptr<AdsSdk> sdk_;
};

}  // namespace ew::ads

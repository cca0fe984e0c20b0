#include "platform/ads/AdsSystem.h"

#include "platform/core/Engine.h"

namespace ew::ads {

AdsSdk* AdsSystem::sdkOf(const Engine& engine) {
    AdsSystem* system = engine.system<AdsSystem>();
    return system != nullptr ? system->sdk_.get() : nullptr;
}

void AdsSystem::frameBegin(Engine& engine) {
    sdk_->pump(engine.time().unscaledDeltaTime);
}

}  // namespace ew::ads

/*
 * Passes the SDK's background and foreground notices to the engine and pumps the SDK each frame
 * with unscaled time.
 */
#include "platform/ads/AdsSystem.h"

#include "platform/core/Engine.h"

namespace ew::ads {

AdsSystem::AdsSystem(Engine& engine, std::unique_ptr<AdsSdk> sdk) : sdk_(std::move(sdk)) {
    // The listener runs from pump(), after this constructor has returned, so the engine must still
    // exist then.
    Engine* e = &engine;
    sdk_->setLifecycleListener([e](bool foreground) {
        if (foreground)
            e->notifyForeground(false);
        else
            e->notifyBackground(false);
    });
}

AdsSdk* AdsSystem::sdkOf(const Engine& engine) {
    AdsSystem* system = engine.system<AdsSystem>();
    return system != nullptr ? system->sdk_.get() : nullptr;
}

void AdsSystem::frameBegin(Engine& engine) {
    sdk_->pump(engine.time().unscaledDeltaTime);
}

}  // namespace ew::ads

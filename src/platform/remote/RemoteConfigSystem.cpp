/*
 * Ties the remote configuration client to one engine and finds it again from that engine.
 */
#include "platform/remote/RemoteConfigSystem.h"

#include "platform/core/Engine.h"

namespace ew::remote {

RemoteConfigSystem::RemoteConfigSystem(Engine& engine, Options options) {
    // The callback keeps this bare pointer, so the engine must outlive any post the client makes.
    Engine* e = &engine;
    options.post = [e](std::function<void()> fn) { e->post(std::move(fn)); };
    client_ = std::make_unique<RemoteConfig>(std::move(options));
}

RemoteConfig* RemoteConfigSystem::of(const Engine& engine) {
    // Null when the engine has no such system, so callers must check.
    RemoteConfigSystem* s = engine.system<RemoteConfigSystem>();
    return s != nullptr ? s->client_.get() : nullptr;
}

}  // namespace ew::remote

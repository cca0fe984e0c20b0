/*
 * Keeps the list of known scenes and replaces one scene by another in two stages. A loadScene call
 * only notes which entry is wanted; performPendingLoad later removes the old objects and runs the
 * new builder. There is room for one request, so a later one replaces an earlier one that has not
 * run yet.
 */
#include "platform/core/SceneManager.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/services/Log.h"

namespace ew {

// Names and build indexes both stay unique: with A at 1 and B at 2, registering B at 1 removes
// both old entries.
void SceneManager::registerScene(std::string name, int buildIndex, Builder builder) {
    std::erase_if(scenes_,
                  [&](const Entry& e) { return e.name == name || e.buildIndex == buildIndex; });
    scenes_.push_back({std::move(name), buildIndex, std::move(builder)});
}

// The pointer leads into scenes_, so it must not be kept across a registerScene call.
const SceneManager::Entry* SceneManager::find(std::string_view name) const {
    for (const auto& e : scenes_) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

const SceneManager::Entry* SceneManager::find(int buildIndex) const {
    for (const auto& e : scenes_) {
        if (e.buildIndex == buildIndex)
            return &e;
    }
    return nullptr;
}

bool SceneManager::hasScene(std::string_view name) const {
    return find(name) != nullptr;
}

std::optional<int> SceneManager::buildIndexOf(std::string_view name) const {
    const Entry* e = find(name);
    return e != nullptr ? std::optional<int>(e->buildIndex) : std::nullopt;
}

bool SceneManager::loadScene(std::string_view name) {
    const Entry* e = find(name);
    if (e == nullptr) {
        Log::error("Scene '" + std::string(name) + "' is not registered; nothing loaded");
        return false;
    }
    // Stores the position in scenes_, not the build index: the third entry gives 2 whatever its
    // index. A failed lookup leaves an earlier request in place.
    pending_ = static_cast<int>(e - scenes_.data());
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    const Entry* e = find(buildIndex);
    if (e == nullptr) {
        Log::error("No scene has build index " + std::to_string(buildIndex) + "; nothing loaded");
        return false;
    }
    pending_ = static_cast<int>(e - scenes_.data());
    return true;
}

bool SceneManager::loadSceneNow(std::string_view name) {
#ifndef NDEBUG
    if (engine_.inFrame()) {
        // The running frame still walks the objects this load would delete.
        std::fprintf(stderr,
                     "SceneManager: loadSceneNow(\"%.*s\") inside a frame. Use loadScene, which "
                     "loads at the end of the frame; loadSceneNow is for start-up and tests.\n",
                     static_cast<int>(name.size()), name.data());
        std::fflush(stderr);
        std::abort();
    }
#endif
    if (!loadScene(name))
        return false;
    performPendingLoad();
    return true;
}

void SceneManager::performPendingLoad() {
    if (pending_ < 0)
        return;
    // Copied because the builder may register scenes, which can move or erase the entry while it
    // is in use. The request is cleared before the load, so a loadScene call made during it stands
    // as a new request.
    const Entry entry = scenes_[static_cast<std::size_t>(pending_)];
    pending_ = -1;
    perform(entry);
}

void SceneManager::perform(const Entry& entry) {
    // Everything of the old scene goes first, so the new scene's lookups never find it.
    std::vector<Object*> leaving;
    // Collected first, so that removals can change roots_ without disturbing this loop. Only roots
    // are asked: whatever hangs below a persistent root stays with it.
    for (const auto& r : engine_.roots_) {
        if (!r->persistent())
            leaving.push_back(r.get());
    }
    for (Object* o : leaving)
        engine_.removeObjectNow(*o);
    engine_.compact();
    // Set before building, so the builder and the components it wakes already see the new scene as
    // the active one.
    activeName_ = entry.name;
    activeIndex_ = entry.buildIndex;
    ++loadCount_;
    Log::info("scene: " + entry.name);
    engine_.beginBuild();
    // A scene without a builder still counts as loaded; it just adds no objects.
    if (entry.builder)
        entry.builder(engine_);
    engine_.endBuild();
}

}  // namespace ew

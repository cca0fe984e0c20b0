/*
 * Searches the scene depth first, root by root and parents before children, and returns the first
 * match or null.
 */
#include "car/SceneQueries.h"

#include "platform/core/Engine.h"

namespace game {

namespace {
ew::Object* search(ew::Object& o, std::string_view tag) {
    // Ends the whole branch: nothing below an inactive object or one marked for destruction is
    // looked at.
    if (!o.activeInHierarchy() || o.destroyRequested())
        return nullptr;
    if (o.compareTag(tag))
        return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (ew::Object* found = search(o.child(i), tag))
            return found;
    }
    return nullptr;
}
}  // namespace

ew::Object* findActiveWithTag(ew::Engine& engine, std::string_view tag) {
    for (const auto& root : engine.roots()) {
        if (ew::Object* found = search(*root, tag))
            return found;
    }
    return nullptr;
}

}  // namespace game

#pragma once
// Lookups the driving components make once, when they start.
#include <string_view>

namespace ew {
class Engine;
class Object;
}  // namespace ew

namespace game {

// The first object with the tag that is active in the hierarchy, depth first from the roots in
// order; null when there is none.
ew::Object* findActiveWithTag(ew::Engine& engine, std::string_view tag);

}  // namespace game

#pragma once
// A template for objects: a function that builds an object tree under a fresh root.
// "Create a copy of the fireball" is engine.instantiate(fireballPrefab, position, rotation).
#include <functional>
#include <string>

namespace ew {

class Object;

struct Prefab {
    std::string name;
    std::function<void(Object& root)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace ew

#pragma once
// Scene objects: a name, a tag, a layer, a transform, children and components.
//
// Lifecycle contract for components (written once here, relied on everywhere):
//  - awake():   once, the first time the object is active in the hierarchy. Objects built by a
//               scene builder or a prefab awake together when the build ends, so awake() sees
//               every field the builder set.
//  - onEnable() / onDisable(): each time the component becomes / stops being active-and-enabled.
//  - start():   once, before the component's first physics step or frame update.
//  - fixedUpdate() every physics step, update() every frame, lateUpdate() after timed routines.
//  - onDestroy(): when the object or the component is removed at the end of a frame.
// Deactivating an object ends the timed routines and timed calls its components started.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace ew {

class Component;
class Engine;

// Layer numbers; a ray or sweep skips kIgnoreRaycast unless asked for it explicitly.
namespace layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kUI = 5;
constexpr unsigned kAll = 0xffffffffu;
constexpr unsigned kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
}  // namespace layers

class Object final : public Tracked {
  public:
    Object(Engine& engine, std::string name);
    ~Object() override;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Hierarchy. setParent keeps the world pose unless told otherwise; nullptr makes a root.
    Object* parent() const { return parent_; }
    void setParent(Object* newParent, bool keepWorldPose = true);
    std::size_t childCount() const { return children_.size(); }
    Object& child(std::size_t index) const { return *children_.at(index); }
    Object* childOrNull(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    std::size_t siblingIndex() const;
    Object* findChild(std::string_view name) const;       // direct children only
    Object* findDescendant(std::string_view name) const;  // depth first, this excluded
    bool isChildOf(const Object& ancestor) const;

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned), T::template phasesOf<T>());
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        }
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const;
    std::size_t componentCount() const { return components_.size(); }
    Component& componentAt(std::size_t index) const { return *components_[index]; }

    // Set when destruction was requested; the object goes at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }
    bool persistent() const { return persistent_; }

  private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    void attach(std::unique_ptr<Component> component, std::uint8_t phases);
    void updateActiveInHierarchy(bool parentActive);
    void linkParent(Object* parent) {
        parent_ = parent;
        transform_.parent_ = parent != nullptr ? &parent->transform_ : nullptr;
    }

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = layers::kDefault;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool persistent_ = false;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return nullptr;
    if (auto* t = getComponent<T>())
        return t;
    for (const auto& c : children_) {
        if (auto* t = c->getComponentInChildren<T>(includeInactive))
            return t;
    }
    return nullptr;
}

template <class T>
T* Object::getComponentInParent() const {
    for (const Object* o = this; o != nullptr; o = o->parent_) {
        if (auto* t = o->getComponent<T>())
            return t;
    }
    return nullptr;
}

template <class T>
void Object::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()))
            out.push_back(t);
    }
    for (const auto& c : children_)
        c->getComponentsInChildren<T>(out, includeInactive);
}

}  // namespace ew

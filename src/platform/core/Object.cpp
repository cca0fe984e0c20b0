/*
 * Implements the scene tree, in which each object is owned by its parent's child list or, for a
 * root, by the engine's root list. Reparenting moves that ownership from one list to the other.
 * Each object caches whether it is active in the hierarchy. setActive and setParent both refresh
 * that cache through updateActiveInHierarchy, which then reports the changed objects to the
 * engine. The debug names and the empty-handle abort at the end serve Ref diagnostics.
 */
#include "platform/core/Object.h"

#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"

namespace ew {

Object::Object(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

Object::~Object() {
#ifndef NDEBUG
    // Labels are written while the components still exist, since debugName needs their dynamic
    // type and this object's name. emptyRefAccess prints them later.
    lifeToken()->what = "object '" + name_ + "'";
    for (auto& c : components_)
        c->lifeToken()->what = c->debugName();
#endif
    // Components go before children so a component's destructor never sees a half-gone tree.
    components_.clear();
    children_.clear();
}

void Object::setActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    // Under an inactive parent only activeSelf_ changes: the combined flag stays false and no
    // callback runs.
    updateActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

void Object::updateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_)
        return;
    // Flags of the whole subtree first, so every callback sees a consistent hierarchy.
    std::vector<Object*> changed;
    std::vector<Object*> stack{this};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // A parent is popped before its children are pushed, so its flag is already up to date
        // here. An unchanged object ends the descent: when a parent turns on, a child switched off
        // itself stays false and its subtree is skipped.
        const bool state = o == this ? now : (o->parent_->activeInHierarchy_ && o->activeSelf_);
        if (state == o->activeInHierarchy_)
            continue;
        o->activeInHierarchy_ = state;
        changed.push_back(o);
        // Pushed in reverse so the first child is popped first; callbacks then run parent before
        // child, siblings in order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    // One value fits the whole list, because a descendant can only flip in the same direction as
    // the top object.
    for (Object* o : changed)
        engine_->objectActivityChanged(*o, now);
}

void Object::setParent(Object* newParent, bool keepWorldPose) {
    if (newParent == parent_)
        return;
    // The walk starts at newParent itself, so making an object its own parent is refused too.
    for (Object* p = newParent; p != nullptr; p = p->parent_) {
        if (p == this) {
            Log::error("setParent: '" + name_ + "' cannot become a child of its own descendant");
            return;
        }
    }
    // Read before relinking, because the world pose depends on the old parent chain.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();

    std::unique_ptr<Object> self = engine_->detach(*this);
    linkParent(newParent);
    transform_.markMoved();
    transform_.forget();
    if (newParent != nullptr) {
        newParent->children_.push_back(std::move(self));
        persistent_ = newParent->persistent_;
    } else {
        engine_->roots_.push_back(std::move(self));
    }
    if (keepWorldPose) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        const Vec3 ps = newParent != nullptr ? newParent->transform_.lossyScale() : Vec3::one();
        // World scale 6 under a parent scale of 2 gives local 3. A zero parent axis keeps the
        // world value instead of dividing by zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.setLocalScale(
            {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // Comes last so that activity callbacks see the new parent and the final pose.
    updateActiveInHierarchy(newParent == nullptr || newParent->activeInHierarchy_);
}

std::size_t Object::siblingIndex() const {
    const auto& list = parent_ != nullptr ? parent_->children_ : engine_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this)
            return i;
    }
    return 0;
}

Object* Object::findChild(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name)
            return c.get();
    }
    return nullptr;
}

// A match deep under the first child wins over a direct second child.
Object* Object::findDescendant(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name)
            return c.get();
        if (Object* d = c->findDescendant(name))
            return d;
    }
    return nullptr;
}

// An object counts as a child of itself.
bool Object::isChildOf(const Object& ancestor) const {
    for (const Object* p = this; p != nullptr; p = p->parent_) {
        if (p == &ancestor)
            return true;
    }
    return false;
}

void Object::attach(std::unique_ptr<Component> component, std::uint8_t phases) {
    Component& c = *component;
    // Set before registration, because the engine's passes read object_ through the registered
    // pointer.
    c.object_ = this;
    c.phases_ = phases;
    components_.push_back(std::move(component));
    engine_->registerComponent(c);
    if (activeInHierarchy_)
        engine_->activate(c);
}

std::string Component::debugName() const {
    int status = 0;
    char* type = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name =
        "component " + std::string(status == 0 && type != nullptr ? type : typeid(*this).name());
    // The demangled name is a malloc buffer owned by the caller; on failure it is null, which free
    // accepts.
    std::free(type);
    if (object_ != nullptr)
        name += " of '" + object_->name() + "'";
    return name;
}

void emptyRefAccess(const LifeToken* token) {
#ifndef NDEBUG
    if (token != nullptr) {
        std::fprintf(stderr,
                     "ew::Ref: -> or * on a handle to %s, which was destroyed. Check the handle "
                     "first (if (auto* p = ref.get())) where its target may be gone.\n",
                     token->what.empty() ? "a destroyed target" : token->what.c_str());
    } else {
        std::fprintf(stderr,
                     "ew::Ref: -> or * on a handle that was never set. Set it where the object "
                     "is built, or check it first (if (auto* p = ref.get())).\n");
    }
#else
    (void)token;
    std::fprintf(stderr, "ew::Ref: -> or * on an empty handle\n");
#endif
    std::fflush(stderr);
    std::abort();
}

}  // namespace ew

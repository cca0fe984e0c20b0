/*
 * Keeps the light in the registry's list of lights from enable to disable, with slot_ as its place
 * there, and unlists it again on destruction.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderRegistry.h"

namespace ew {

Light::~Light() {
    RenderRegistry::lights().remove(slot_, [](Light& l) -> int& { return l.slot_; });
}

Vec3 Light::direction() const {
    return transform().forward().normalized();
}

void Light::onEnable() {
    RenderRegistry::lights().add(this, slot_);
}

void Light::onDisable() {
    RenderRegistry::lights().remove(slot_, [](Light& l) -> int& { return l.slot_; });
}

}  // namespace ew

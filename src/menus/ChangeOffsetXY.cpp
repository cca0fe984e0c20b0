/*
 * Adds speed times the frame time to both texture offsets each frame, on the material taken in
 * start(); without a material it does nothing.
 */
#include "menus/ChangeOffsetXY.h"

#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void ChangeOffsetXY::start() {
    if (auto* renderer = object().getComponent<ew::MeshRenderer>())
        mat = renderer->sharedMaterial();
}

void ChangeOffsetXY::update() {
    if (!mat)
        return;
    const float step = speed * time().deltaTime();
    const ew::Vec2 o = mat->mainTextureOffset();
    mat->setMainTextureOffset({o.x + step, o.y + step});
}

}  // namespace game

/*
 * Keeps enabled cameras in a shared registry, picks the main one from it, and turns a camera's
 * transform and lens fields into matrices and screen conversions. onEnable and onDisable list and
 * unlist the camera through its slot, and main() searches that list only when its cached reference
 * no longer serves. The matrix and conversion methods build a fresh projection() on each call, so
 * a changed field counts at once. The screen size is shared by all cameras.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderRegistry.h"

namespace ew {

namespace {

Vec2 gScreenSize{1280, 720};

Ref<Camera>& cachedMain() {
    static Ref<Camera> ref;
    return ref;
}

}  // namespace

Camera::~Camera() {
    // Also covers a camera destroyed while still listed; the lambda gives the registry write
    // access to the private slot.
    RenderRegistry::cameras().remove(slot_, [](Camera& c) -> int& { return c.slot_; });
}

void Camera::onEnable() {
    RenderRegistry::cameras().add(this, slot_);
}

void Camera::onDisable() {
    RenderRegistry::cameras().remove(slot_, [](Camera& c) -> int& { return c.slot_; });
}

Camera* Camera::main() {
    if (Camera* cached = cachedMain().get(); cached != nullptr && cached->isActiveAndEnabled()) {
        return cached;
    }
    // Only active and enabled cameras are listed; prefer those of the current engine.
    const Engine* current = Engine::current();
    Camera* best = nullptr;
    for (Camera* c : RenderRegistry::cameras().items()) {
        if (current != nullptr && &c->engine() != current)
            continue;
        if (!c->object().compareTag(kMainCameraTag))
            continue;
        // The comparison is strict, so of two tagged cameras with equal depth the one listed first
        // wins.
        if (best == nullptr || c->depth > best->depth)
            best = c;
    }
    // A null result is stored too, but the null check at the top makes the next call search again.
    cachedMain() = Ref<Camera>(best);
    return best;
}

void Camera::setScreenSize(Vec2 pixels) {
    // A size with a zero or negative side is ignored and the last one kept, so aspect() does not
    // divide by zero.
    if (pixels.x > 0 && pixels.y > 0)
        gScreenSize = pixels;
}

Vec2 Camera::screenSize() {
    return gScreenSize;
}

CameraProjection Camera::projection() const {
    CameraProjection p;
    p.position = transform().position();
    p.rotation = transform().rotation();
    p.fovYDeg = fieldOfView;
    p.nearClip = nearClip;
    p.farClip = farClip;
    p.orthographic = orthographic;
    p.orthoSize = orthographicSize;
    return p;
}

float Camera::aspect() const {
    return gScreenSize.x / gScreenSize.y;
}

Mat4 Camera::viewMatrix() const {
    return ew::viewMatrix(projection());
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    return ew::projectionMatrix(projection(), aspectRatio);
}

Vec3 Camera::screenToWorldPoint(Vec2 screenPx, float depthAlongView) const {
    return ew::screenToWorldPoint(projection(), screenPx, gScreenSize, depthAlongView);
}

Ray Camera::screenPointToRay(Vec2 screenPx) const {
    return ew::screenPointToRay(projection(), screenPx, gScreenSize);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return ew::worldToScreenPoint(projection(), world, gScreenSize);
}

}  // namespace ew

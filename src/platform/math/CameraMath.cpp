#include "platform/math/CameraMath.h"

#include <cmath>

namespace ew {

namespace {

// Same limits as perspectiveGL, so the direct formulas here agree with the matrices.
float tanHalfFov(const CameraProjection& cam) {
    const float fov = mathf::clamp(cam.fovYDeg, 1e-3f, 179.9f);
    return std::tan(fov * mathf::kDeg2Rad * 0.5f);
}

float orthoHalfHeight(const CameraProjection& cam) {
    return cam.orthoSize > 1e-6f ? cam.orthoSize : 1e-6f;
}

float aspectOf(Vec2 screenSize) {
    return (screenSize.x > 0.0f && screenSize.y > 0.0f) ? screenSize.x / screenSize.y : 1.0f;
}

// Pixels (top-left origin, y down) to normalised device coordinates (centre origin, y up).
Vec2 toNdc(Vec2 px, Vec2 size) {
    const float nx = size.x > 0.0f ? px.x / size.x * 2.0f - 1.0f : 0.0f;
    const float ny = size.y > 0.0f ? 1.0f - px.y / size.y * 2.0f : 0.0f;
    return {nx, ny};
}

// Camera-local point under the given device coordinates at a view depth.
Vec3 localAtDepth(const CameraProjection& cam, Vec2 ndc, float aspect, float depth) {
    if (cam.orthographic) {
        const float h = orthoHalfHeight(cam);
        return {ndc.x * h * aspect, ndc.y * h, depth};
    }
    const float t = tanHalfFov(cam) * depth;
    return {ndc.x * t * aspect, ndc.y * t, depth};
}

}  // namespace

Vec3 screenToWorldPoint(const CameraProjection& cam, Vec2 screenPx, Vec2 screenSize, float depth) {
    const Vec3 local = localAtDepth(cam, toNdc(screenPx, screenSize), aspectOf(screenSize), depth);
    return cam.position + cam.rotation.normalized() * local;
}

Ray screenPointToRay(const CameraProjection& cam, Vec2 screenPx, Vec2 screenSize) {
    const Quat rot = cam.rotation.normalized();
    const Vec2 ndc = toNdc(screenPx, screenSize);
    const float aspect = aspectOf(screenSize);
    const Vec3 origin = cam.position + rot * localAtDepth(cam, ndc, aspect, cam.nearClip);
    if (cam.orthographic) {
        return {origin, rot * Vec3::forward()};
    }
    // The point on the plane at depth 1 gives the direction without depending on nearClip.
    const Vec3 dir = rot * localAtDepth(cam, ndc, aspect, 1.0f);
    return {origin, dir.normalized()};
}

Vec3 worldToScreenPoint(const CameraProjection& cam, Vec3 world, Vec2 screenSize) {
    const Vec3 local = cam.rotation.normalized().conjugate() * (world - cam.position);
    const float aspect = aspectOf(screenSize);
    Vec2 ndc;
    if (cam.orthographic) {
        const float h = orthoHalfHeight(cam);
        ndc = {local.x / (h * aspect), local.y / h};
    } else {
        // A point on the camera plane has no screen position; keep it finite, far off-screen.
        float d = local.z;
        if (std::fabs(d) < 1e-6f) {
            d = d < 0.0f ? -1e-6f : 1e-6f;
        }
        const float t = tanHalfFov(cam) * d;
        ndc = {local.x / (t * aspect), local.y / t};
    }
    return {(ndc.x + 1.0f) * 0.5f * screenSize.x, (1.0f - ndc.y) * 0.5f * screenSize.y, local.z};
}

Mat4 projectionMatrix(const CameraProjection& cam, float aspect) {
    if (cam.orthographic) {
        if (!(aspect > 1e-6f)) {
            aspect = 1.0f;
        }
        const float h = orthoHalfHeight(cam);
        return ortho(-h * aspect, h * aspect, -h, h, cam.nearClip, cam.farClip);
    }
    return perspectiveGL(cam.fovYDeg, aspect, cam.nearClip, cam.farClip);
}

Mat4 viewMatrix(const CameraProjection& cam) {
    return viewMatrixGL(cam.position, cam.rotation);
}

}  // namespace ew

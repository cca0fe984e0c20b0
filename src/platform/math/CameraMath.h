#pragma once

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Ray.h"
#include "platform/math/Vec.h"

namespace ew {

// What the screen/world conversions need to know about a camera. The camera looks along the
// +Z of its rotation; orthoSize is half the view height in world units.
struct CameraProjection {
    Vec3 position;
    Quat rotation;
    float fovYDeg = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    bool orthographic = false;
    float orthoSize = 5;
};

// Screen positions are pixels from the top-left corner with y growing downward.

// The world point under screenPx on the plane `depth` units along the camera's forward axis.
Vec3 screenToWorldPoint(const CameraProjection& cam, Vec2 screenPx, Vec2 screenSize, float depth);
// Ray through screenPx starting on the near plane, with a unit direction.
Ray screenPointToRay(const CameraProjection& cam, Vec2 screenPx, Vec2 screenSize);
// Pixel position of a world point; z is its depth along the camera's forward axis.
Vec3 worldToScreenPoint(const CameraProjection& cam, Vec3 world, Vec2 screenSize);

Mat4 projectionMatrix(const CameraProjection& cam, float aspect);
Mat4 viewMatrix(const CameraProjection& cam);

}  // namespace ew

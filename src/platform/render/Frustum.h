#pragma once
// View volume planes for culling, taken from an OpenGL view-projection matrix.
#include "platform/math/Mat4.h"
#include "platform/render/Mesh.h"

namespace ew {

struct Frustum {
    Vec4 planes[6];  // inside where dot(xyz, p) + w >= 0: left, right, bottom, top, near, far

    static Frustum fromViewProjection(const Mat4& viewProj);
    // False only when the box is wholly outside one plane (boxes near corners may pass).
    bool intersects(const Bounds& b) const;
    bool contains(Vec3 p) const;
};

}  // namespace ew

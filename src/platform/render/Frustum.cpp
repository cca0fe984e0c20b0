/*
 * Derives six planes from the rows of a view-projection matrix and tests boxes and points by their
 * signed distance to each.
 */
#include "platform/render/Frustum.h"

#include <cmath>

namespace ew {

Frustum Frustum::fromViewProjection(const Mat4& m) {
    auto row = [&](int r) { return Vec4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    // Clip space keeps -w <= x <= w, so row 3 plus row 0 bounds the left side and row 3 minus row
    // 0 the right.
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    for (Vec4& p : f.planes) {
        const float len = p.xyz().length();
        // Unit normals make the plane tests true distances; a zero normal is left alone to avoid
        // dividing by zero.
        if (len > 0)
            p = p / len;
    }
    return f;
}

bool Frustum::intersects(const Bounds& b) const {
    if (b.isEmpty())
        return false;
    const Vec3 c = b.center();
    const Vec3 e = b.extents();
    for (const Vec4& p : planes) {
        // The box's reach along the normal: extents (1, 2, 3) against normal (0, 1, 0) give 2, so
        // a centre at distance -2.5 is outside.
        const float r = e.x * std::fabs(p.x) + e.y * std::fabs(p.y) + e.z * std::fabs(p.z);
        if (dot(p.xyz(), c) + p.w < -r)
            return false;
    }
    return true;
}

bool Frustum::contains(Vec3 q) const {
    for (const Vec4& p : planes) {
        if (dot(p.xyz(), q) + p.w < 0)
            return false;
    }
    return true;
}

}  // namespace ew

#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace ew {

// 4x4 matrix, column-major as OpenGL uploads it: element (row, col) is m[col * 4 + row].
// Default-constructed it is the identity.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 identity() { return {}; }
    static constexpr Mat4 translation(Vec3 t) {
        Mat4 r;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static Mat4 rotation(Quat q);
    static constexpr Mat4 scaling(Vec3 s) {
        Mat4 r;
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        return r;
    }
    // Scale first, then rotate, then translate.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);

    constexpr float at(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& at(int row, int col) { return m[col * 4 + row]; }
    const float* data() const { return m; }

    // Full transform of (p, 1) including the divide by w, so it also maps through projections.
    Vec3 transformPoint(Vec3 p) const;
    // Upper 3x3 only: directions ignore translation.
    constexpr Vec3 transformVector(Vec3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    constexpr Vec4 transform(Vec4 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    float determinant() const;
    // General inverse; a singular matrix gives the identity so callers stay finite.
    Mat4 inverse() const;
    constexpr Mat4 transposed() const {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                r.m[row * 4 + c] = m[c * 4 + row];
            }
        }
        return r;
    }
};

// a * b applies b first.
constexpr Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) {
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            }
            r.m[c * 4 + row] = s;
        }
    }
    return r;
}

constexpr bool operator==(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}
constexpr bool operator!=(const Mat4& a, const Mat4& b) {
    return !(a == b);
}

// OpenGL clip space from a right-handed eye space looking down -Z.
Mat4 perspectiveGL(float fovYDeg, float aspect, float near, float far);
Mat4 ortho(float left, float right, float bottom, float top, float near, float far);
// Our left-handed world (camera looking along its +Z) into OpenGL eye space:
// inverse(trs(camPos, camRot, 1)) followed by a flip of Z.
Mat4 viewMatrixGL(Vec3 camPos, Quat camRot);

}  // namespace ew

#include "platform/math/Mat4.h"

#include <cmath>

namespace ew {

// The element formulas hold only for a unit quaternion, hence the normalisation first. Each column
// is the image of one axis: for 90 degrees about Y, y = w = 0.7071, so m[0] = 0, m[2] = -1 and
// m[8] = 1, which sends +X to -Z and +Z to +X.
Mat4 Mat4::rotation(Quat q) {
    q = q.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    r.m[0] = 1.0f - 2.0f * (yy + zz);
    r.m[1] = 2.0f * (xy + wz);
    r.m[2] = 2.0f * (xz - wy);
    r.m[4] = 2.0f * (xy - wz);
    r.m[5] = 1.0f - 2.0f * (xx + zz);
    r.m[6] = 2.0f * (yz + wx);
    r.m[8] = 2.0f * (xz + wy);
    r.m[9] = 2.0f * (yz - wx);
    r.m[10] = 1.0f - 2.0f * (xx + yy);
    return r;
}

// Multiplying whole columns by s gives rotation * scaling without a matrix product, so the scale
// acts along the object's own axes. Translation goes in last and is therefore neither rotated nor
// scaled.
Mat4 Mat4::trs(Vec3 t, Quat rot, Vec3 s) {
    Mat4 r = rotation(rot);
    for (int row = 0; row < 3; ++row) {
        r.m[0 + row] *= s.x;
        r.m[4 + row] *= s.y;
        r.m[8 + row] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    const Vec4 h = transform(Vec4{p, 1.0f});
    // Affine matrices give w = 1 and need no divide; w = 0 has no finite image, so the undivided
    // xyz is returned instead of dividing by zero.
    if (h.w == 1.0f || h.w == 0.0f) {
        return h.xyz();
    }
    return h.xyz() / h.w;
}

namespace {

// Pairwise 2x2 minors of the top two and bottom two rows; both the determinant and the
// adjugate are built from them.
struct Minors {
    // The s terms come from rows 0 and 1, the c terms from rows 2 and 3. In both, indices 0 to 5
    // stand for the column pairs 01, 02, 03, 12, 13, 23.
    double s0, s1, s2, s3, s4, s5;
    double c0, c1, c2, c3, c4, c5;
    double det;
};

Minors minorsOf(const Mat4& mat) {
    auto a = [&mat](int r, int c) { return static_cast<double>(mat.m[c * 4 + r]); };
    Minors n{};
    n.s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    n.s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    n.s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    n.s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    n.s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    n.s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    n.c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    n.c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    n.c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    n.c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    n.c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    n.c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    // Laplace expansion over row pairs: each s is paired with the c of the two remaining columns,
    // so the indices in every product add up to 5.
    n.det = n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
    return n;
}

}  // namespace

float Mat4::determinant() const {
    return static_cast<float>(minorsOf(*this).det);
}

Mat4 Mat4::inverse() const {
    const Minors n = minorsOf(*this);
    // Written as a negated test so that a NaN determinant also takes the identity path.
    if (!(std::fabs(n.det) > 1e-30)) {
        return identity();
    }
    auto a = [this](int r, int c) { return static_cast<double>(m[c * 4 + r]); };
    const double inv = 1.0 / n.det;
    double b[4][4];
    // b is the adjugate, indexed [row][column]; multiplying it by 1 / det gives the inverse. The
    // signs alternate like a chessboard, so changing one term means checking its neighbours.
    b[0][0] = a(1, 1) * n.c5 - a(1, 2) * n.c4 + a(1, 3) * n.c3;
    b[0][1] = -a(0, 1) * n.c5 + a(0, 2) * n.c4 - a(0, 3) * n.c3;
    b[0][2] = a(3, 1) * n.s5 - a(3, 2) * n.s4 + a(3, 3) * n.s3;
    b[0][3] = -a(2, 1) * n.s5 + a(2, 2) * n.s4 - a(2, 3) * n.s3;
    b[1][0] = -a(1, 0) * n.c5 + a(1, 2) * n.c2 - a(1, 3) * n.c1;
    b[1][1] = a(0, 0) * n.c5 - a(0, 2) * n.c2 + a(0, 3) * n.c1;
    b[1][2] = -a(3, 0) * n.s5 + a(3, 2) * n.s2 - a(3, 3) * n.s1;
    b[1][3] = a(2, 0) * n.s5 - a(2, 2) * n.s2 + a(2, 3) * n.s1;
    b[2][0] = a(1, 0) * n.c4 - a(1, 1) * n.c2 + a(1, 3) * n.c0;
    b[2][1] = -a(0, 0) * n.c4 + a(0, 1) * n.c2 - a(0, 3) * n.c0;
    b[2][2] = a(3, 0) * n.s4 - a(3, 1) * n.s2 + a(3, 3) * n.s0;
    b[2][3] = -a(2, 0) * n.s4 + a(2, 1) * n.s2 - a(2, 3) * n.s0;
    b[3][0] = -a(1, 0) * n.c3 + a(1, 1) * n.c1 - a(1, 2) * n.c0;
    b[3][1] = a(0, 0) * n.c3 - a(0, 1) * n.c1 + a(0, 2) * n.c0;
    b[3][2] = -a(3, 0) * n.s3 + a(3, 1) * n.s1 - a(3, 2) * n.s0;
    b[3][3] = a(2, 0) * n.s3 - a(2, 1) * n.s1 + a(2, 2) * n.s0;
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) {
            const float v = static_cast<float>(b[row][c] * inv);
            // One entry that does not fit a finite float discards the whole result, so callers get
            // a complete inverse or the identity, not a mixture.
            if (!std::isfinite(v)) {
                return identity();
            }
            r.m[c * 4 + row] = v;
        }
    }
    return r;
}

Mat4 perspectiveGL(float fovYDeg, float aspect, float near, float far) {
    // Keep degenerate camera settings finite rather than filling the matrix with inf.
    const float fov = mathf::clamp(fovYDeg, 1e-3f, 179.9f);
    // Zero, negative and NaN aspects all fail this test and become 1.
    if (!(aspect > 1e-6f)) {
        aspect = 1.0f;
    }
    if (std::fabs(far - near) < 1e-6f) {
        far = near + 1e-3f;
    }
    const float f = 1.0f / std::tan(fov * mathf::kDeg2Rad * 0.5f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    // Depth maps near to -1 and far to +1 after the divide. With near 1 and far 3, m[10] = -2 and
    // m[14] = -3: eye z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    r.m[10] = (far + near) / (near - far);
    // Makes clip w equal to -z, the distance in front of the eye; m[15] must then be cleared
    // because Mat4 starts as the identity.
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * far * near / (near - far);
    r.m[15] = 0.0f;
    return r;
}

Mat4 ortho(float left, float right, float bottom, float top, float near, float far) {
    // A range that is nearly empty is widened to 1e-6 to keep the divisions finite. Larger
    // reversed ranges keep their sign, so swapping bottom and top flips the image.
    auto span = [](float lo, float hi) {
        const float d = hi - lo;
        return std::fabs(d) < 1e-6f ? 1e-6f : d;
    };
    const float w = span(left, right), h = span(bottom, top), d = span(near, far);
    Mat4 r;
    r.m[0] = 2.0f / w;
    r.m[5] = 2.0f / h;
    r.m[10] = -2.0f / d;
    // Moves the middle of the range to 0: left 0 and right 200 give scale 0.01 and offset -1, so 0
    // maps to -1 and 200 to +1.
    r.m[12] = -(right + left) / w;
    r.m[13] = -(top + bottom) / h;
    r.m[14] = -(far + near) / d;
    return r;
}

Mat4 viewMatrixGL(Vec3 camPos, Quat camRot) {
    const Quat q = camRot.normalized();
    const Vec3 r = q * Vec3::right();
    const Vec3 u = q * Vec3::up();
    const Vec3 f = q * Vec3::forward();
    // Rows are the camera axes (the transpose of its rotation); forward is negated into -Z.
    Mat4 v;
    v.m[0] = r.x;
    v.m[4] = r.y;
    v.m[8] = r.z;
    v.m[12] = -dot(r, camPos);
    v.m[1] = u.x;
    v.m[5] = u.y;
    v.m[9] = u.z;
    v.m[13] = -dot(u, camPos);
    v.m[2] = -f.x;
    v.m[6] = -f.y;
    v.m[10] = -f.z;
    // Positive because the forward row is negated. A camera at z = -10 with no rotation puts the
    // world origin at eye z = -10, in front of an OpenGL eye.
    v.m[14] = dot(f, camPos);
    return v;
}

}  // namespace ew

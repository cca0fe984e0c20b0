#include "platform/math/Quat.h"

#include <cmath>

namespace ew {

namespace {

// Quaternion of the rotation whose columns are the orthonormal basis (r, u, f).
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // Branch on the largest diagonal term so the square root never sees a tiny value.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

float wrapDegrees(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d < 0.0) {
        d += 360.0;
    }
    const float f = static_cast<float>(d);
    // A tiny negative angle rounds up to exactly 360 in float; keep the range half-open.
    return f >= 360.0f ? 0.0f : f;
}

}  // namespace

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) *
           angleAxis(zDeg, Vec3::forward());
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
    const Vec3 n = axis.normalized();
    if (n == Vec3::zero()) {
        return identity();
    }
    const float half = deg * mathf::kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f == Vec3::zero()) {
        return identity();
    }
    Vec3 r = cross(up.normalized(), f);
    if (r.lengthSquared() < 1e-12f) {
        // No usable up: take the smallest turn from world forward, which keeps looking along f.
        return fromToRotation(Vec3::forward(), f);
    }
    r = r.normalized();
    const Vec3 u = cross(f, r);
    return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    if (a == Vec3::zero() || b == Vec3::zero()) {
        return identity();
    }
    const float d = dot(a, b);
    if (d < -1.0f + 1e-6f) {
        // Opposite directions: any perpendicular axis works; prefer the one nearest world up
        // so a half turn of a level direction stays level.
        Vec3 axis = projectOnPlane(Vec3::up(), a).normalized();
        if (axis == Vec3::zero()) {
            axis = projectOnPlane(Vec3::right(), a).normalized();
        }
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vec3 c = cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vec3 Quat::eulerAngles() const {
    // Work in double on the rotation matrix R = Ry * Rx * Rz.
    double qx = x, qy = y, qz = z, qw = w;
    const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(len > 1e-12)) {
        return Vec3::zero();
    }
    qx /= len;
    qy /= len;
    qz /= len;
    qw /= len;
    const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double r01 = 2.0 * (qx * qy - qw * qz);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r20 = 2.0 * (qx * qz - qw * qy);
    const double r21 = 2.0 * (qy * qz + qw * qx);

    // R12 = -sin(x); R10, R11 = cos(x) * (sin z, cos z).
    const double cx = std::hypot(r10, r11);
    const double ex = std::atan2(-r12, cx);
    // At the poles only y - z (or y + z) is defined; put it all in y. Near them z is noisy,
    // so y is solved from R * Rz(z)^T, which absorbs whatever z was chosen.
    const double ez = cx > 1e-6 ? std::atan2(r10, r11) : 0.0;
    const double cz = std::cos(ez), sz = std::sin(ez);
    const double ey = std::atan2(-(r20 * cz - r21 * sz), r00 * cz - r01 * sz);

    constexpr double kToDeg = 180.0 / 3.14159265358979323846;
    return {wrapDegrees(ex * kToDeg), wrapDegrees(ey * kToDeg), wrapDegrees(ez * kToDeg)};
}

void Quat::toAngleAxis(float& deg, Vec3& axis) const {
    Quat q = normalized();
    if (q.w < 0.0f) {
        q = {-q.x, -q.y, -q.z, -q.w};
    }
    const Vec3 v{q.x, q.y, q.z};
    const float s = v.length();
    if (s < 1e-7f) {
        deg = 0.0f;
        axis = Vec3::right();
        return;
    }
    deg = 2.0f * std::atan2(s, q.w) * mathf::kRad2Deg;
    axis = v / s;
}

Quat Quat::inverse() const {
    const float n = lengthSquared();
    if (!(n > 1e-12f)) {
        return identity();
    }
    return {-x / n, -y / n, -z / n, w / n};
}

float Quat::length() const {
    return std::sqrt(lengthSquared());
}

Quat Quat::normalized() const {
    const float len = length();
    if (!(len > 1e-6f)) {
        return identity();
    }
    return {x / len, y / len, z / len, w / len};
}

Quat nlerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    if (dot(a, b) < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    const float s = 1.0f - t;
    return Quat{a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t}
        .normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    a = a.normalized();
    b = b.normalized();
    float d = dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        // Nearly the same rotation: sin(theta) would vanish, and the lerp is exact enough.
        return nlerp(a, b, t);
    }
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

float angle(Quat a, Quat b) {
    // atan2 keeps precision for small angles, where acos of a dot near 1 does not.
    const Quat d = a.conjugate() * b;
    const float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(v, std::fabs(d.w)) * mathf::kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    const float total = angle(from, to);
    if (total <= maxDegrees || total < 1e-6f) {
        return to;
    }
    if (maxDegrees <= 0.0f) {
        return from;
    }
    return slerp(from, to, maxDegrees / total);
}

bool isFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool approxEqual(Quat a, Quat b, float eps) {
    const bool same = std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
                      std::fabs(a.z - b.z) <= eps && std::fabs(a.w - b.w) <= eps;
    const bool negated = std::fabs(a.x + b.x) <= eps && std::fabs(a.y + b.y) <= eps &&
                         std::fabs(a.z + b.z) <= eps && std::fabs(a.w + b.w) <= eps;
    return same || negated;
}

}  // namespace ew

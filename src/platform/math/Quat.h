#pragma once

#include "platform/math/Vec.h"

namespace ew {

// Rotation as a unit quaternion. Euler angles are degrees applied Z, then X, then Y
// (q = qY * qX * qZ); a positive angle about X pitches the forward axis down.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {}; }
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    // Zero axis gives identity; the axis need not be unit length.
    static Quat angleAxis(float deg, Vec3 axis);
    // +Z of the result is forward and +Y is as close to up as possible. Zero forward gives
    // identity; forward parallel to up still looks along forward (with a tilted-back up).
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    // Shortest rotation taking direction from onto direction to.
    static Quat fromToRotation(Vec3 from, Vec3 to);

    // Degrees, each in [0, 360); euler(q.eulerAngles()) reproduces q up to sign.
    Vec3 eulerAngles() const;
    // Rotation axis (unit) and angle in degrees; identity gives axis X and angle 0.
    void toAngleAxis(float& deg, Vec3& axis) const;
    Quat inverse() const;
    Quat conjugate() const { return {-x, -y, -z, w}; }
    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float length() const;
    // Identity for a (near) zero quaternion.
    Quat normalized() const;
};

// a * b applies b first, then a.
constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the unit quaternion q.
constexpr Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = 2.0f * cross(u, v);
    return v + q.w * t + cross(u, t);
}

constexpr bool operator==(Quat a, Quat b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Quat a, Quat b) {
    return !(a == b);
}

constexpr float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Normalised lerp along the shorter arc; t is clamped to [0, 1].
Quat nlerp(Quat a, Quat b, float t);
// Constant-speed interpolation along the shorter arc; t is clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
// Angle in degrees of the rotation taking a to b, in [0, 180].
float angle(Quat a, Quat b);
// Turns from towards to by at most maxDegrees, landing exactly on to.
Quat rotateTowards(Quat from, Quat to, float maxDegrees);
bool isFinite(Quat q);
// Component-wise within eps, with q and -q counted as the same rotation.
bool approxEqual(Quat a, Quat b, float eps = 1e-5f);

}  // namespace ew

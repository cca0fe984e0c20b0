/*
 * Defines the 2, 3 and 4 component float vectors that the matrix, quaternion, ray and rectangle
 * types build on. They are small values passed by copy, with operators and free functions that
 * return new vectors, while the compound operators change their left side. Comparisons are exact,
 * and the vector lerps do not clamp t, unlike mathf::lerp. Normalising a very short vector gives
 * exactly zero, which other code relies on to detect a missing direction by comparing with zero().
 */
#pragma once

#include <cmath>
#include <limits>

#include "platform/math/Mathf.h"

namespace ew {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }

    // Skips the square root, so compare it with a squared limit. Components beyond roughly 1.8e19
    // overflow the square to infinity.
    float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    Vec2 normalized() const;

    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // The factor is a copy, so v *= v.x scales both components by the original x even though x is
    // overwritten first.
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // No zero check: s must be nonzero for the result to stay finite.
    constexpr Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator-(Vec2 a) {
    return {-a.x, -a.y};
}
constexpr Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vec2 operator*(float s, Vec2 a) {
    return {a.x * s, a.y * s};
}
constexpr Vec2 operator/(Vec2 a, float s) {
    return {a.x / s, a.y / s};
}
// Exact comparison: values that differ by rounding are unequal, 0 equals -0, and NaN matches
// nothing.
constexpr bool operator==(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vec2 a, Vec2 b) {
    return !(a == b);
}

constexpr float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(Vec2 v) {
    return v.length();
}
inline Vec2 normalized(Vec2 v) {
    return v.normalized();
}
inline float distance(Vec2 a, Vec2 b) {
    return (a - b).length();
}
// t is used as given, so 1.5 lands half the span beyond b. At t = 1 rounding can leave the result
// slightly off b.
constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
// Component-wise product, named because operator* is defined here only for a vector and a scalar.
constexpr Vec2 scale(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
inline bool isFinite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// (3, 4) has length 5 and becomes (0.6, 0.8). Anything shorter than 1e-5 becomes exactly zero, so
// the result is either about unit length or zero for ordinary finite input.
inline Vec2 Vec2::normalized() const {
    const float len = length();
    return len < mathf::kEpsilon ? Vec2{} : Vec2{x / len, y / len};
}

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Explicit, so a Vec2 does not silently turn into a Vec3 with z = 0 in a call or an overload
    // choice.
    constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    // +Z is forward, +Y up and +X right; the quaternion and view matrix code takes its axes from
    // these constants, so changing one changes the handedness everywhere.
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }
    // Zero for vectors shorter than 1e-5, so callers never divide by a vanishing length.
    Vec3 normalized() const;
    constexpr Vec2 xy() const { return {x, y}; }

    // Indices 0 and 1 select x and y, and any other value selects z; there is no range check.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // s is passed by value, so passing one of this vector's own components still scales all three
    // by its original value.
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vec3 operator*(float s, Vec3 a) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vec3 operator/(Vec3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
// Used with zero() to recognise a failed normalisation, which works because normalized() returns
// exact zeros and not merely small numbers.
constexpr bool operator==(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(Vec3 a, Vec3 b) {
    return !(a == b);
}

// For unit vectors this is the cosine of the angle between them; otherwise it also scales with
// both lengths.
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Plain component formula; in our left-handed frame cross(up, forward) is right.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v) {
    return v.length();
}
inline Vec3 normalized(Vec3 v) {
    return v.normalized();
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
// Extrapolates outside [0, 1]; clamp t first with mathf::clamp01 if the result must stay between a
// and b.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// Works per component, so the result can mix both inputs: (1, 5, 0) and (3, 2, 0) give (1, 2, 0).
// Together with max this grows a bounding box point by point.
constexpr Vec3 min(Vec3 a, Vec3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
constexpr Vec3 max(Vec3 a, Vec3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}
// False if any component is NaN or infinite; such values pass through normalized() without being
// turned into zero.
inline bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The length is computed once and tested before dividing, so a zero vector gives zero rather than
// NaN.
inline Vec3 Vec3::normalized() const {
    const float len = length();
    return len < mathf::kEpsilon ? Vec3{} : Vec3{x / len, y / len, z / len};
}

// Steps from current towards target by at most maxDelta, landing exactly on target.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Component of v along normal (normal need not be unit length; zero normal gives zero).
Vec3 project(Vec3 v, Vec3 normal);
// Removes the part of v along the normal, which need not be unit length; a zero normal leaves v
// unchanged.
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
// Unsigned angle between two directions in degrees, 0 if either is zero.
float angle(Vec3 from, Vec3 to);
// Angle from -> to in degrees, signed by the turn about axis.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
// Shortens v to maxLength while keeping its direction; vectors already within the limit come back
// unchanged.
Vec3 clampMagnitude(Vec3 v, float maxLength);
Vec3 reflect(Vec3 v, Vec3 normal);
// The caller must keep velocity between steps and pass the same variable each time, because it
// carries the motion from one call to the next.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = std::numeric_limits<float>::infinity());

struct Vec4 {
    // w defaults to 0, so a default Vec4 behaves as a direction under a matrix: the translation
    // column is multiplied by w and drops out.
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Pass w = 1 for a point, as Mat4::transformPoint does, so that translation applies, or 0 for
    // a direction.
    constexpr Vec4(Vec3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Drops w without dividing by it; after a projection the caller must do the divide.
    constexpr Vec3 xyz() const { return {x, y, z}; }
    float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float length() const { return std::sqrt(lengthSquared()); }

    constexpr Vec4& operator+=(Vec4 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vec4& operator-=(Vec4 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vec4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vec4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

constexpr Vec4 operator+(Vec4 a, Vec4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vec4 operator-(Vec4 a, Vec4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vec4 operator-(Vec4 a) {
    return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vec4 operator*(Vec4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vec4 operator*(float s, Vec4 a) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vec4 operator/(Vec4 a, float s) {
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}
constexpr bool operator==(Vec4 a, Vec4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Vec4 a, Vec4 b) {
    return !(a == b);
}
// Includes w, so for homogeneous points with w = 1 the result is the 3D dot product plus 1.
constexpr float dot(Vec4 a, Vec4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Interpolates w together with the rest and, as with the smaller vectors, leaves t unclamped.
constexpr Vec4 lerp(Vec4 a, Vec4 b, float t) {
    return a + (b - a) * t;
}

}  // namespace ew

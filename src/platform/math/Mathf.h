#pragma once

#include <cmath>
#include <limits>

// Scalar helpers shared by gameplay code. Angles are degrees unless a name says otherwise.
namespace ew::mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

constexpr float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

constexpr float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float lerp(float a, float b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

// Where v lies between a and b, clamped to [0, 1]; 0 when the range is empty.
constexpr float inverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

constexpr float moveTowards(float current, float target, float maxDelta) {
    const float d = target - current;
    if ((d < 0 ? -d : d) <= maxDelta) {
        return target;
    }
    return current + (d < 0 ? -maxDelta : maxDelta);
}

// Equal within eps, scaled up for large magnitudes so big values still compare sensibly.
inline bool approximately(float a, float b, float eps = kEpsilon) {
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= eps * scale;
}

// Wraps t into [0, length); negative t wraps from the top.
inline float repeat(float t, float length) {
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    const float r = t - std::floor(t / length) * length;
    return (r >= length || r < 0.0f) ? 0.0f : r;
}

// 0..length..0 triangle wave.
inline float pingPong(float t, float length) {
    const float r = repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

// Shortest signed difference from current to target, in (-180, 180].
inline float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    }
    return d;
}

inline float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

inline float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) {
        return target;
    }
    return moveTowards(current, current + d, maxDelta);
}

// 1 for zero and positive values, -1 for negative ones (never 0, so it is safe as a factor).
constexpr float sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

// Interpolates from -> to with an ease-in/ease-out curve on the clamped factor t.
constexpr float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

// Critically damped spring towards target; velocity is carried between calls by the caller.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());

}  // namespace ew::mathf

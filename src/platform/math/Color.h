/*
 * Provides a plain value type for RGBA colours with arithmetic and blending that work on all four
 * channels alike, alpha included. Nothing here clamps a channel, so sums can pass 1 and
 * differences can go below 0; bringing the result back into range is left to the caller.
 */
#pragma once

#include "platform/math/Mathf.h"

namespace ew {

// Linear RGBA, each channel nominally 0..1.
struct Color {
    // Alpha starts at 1, so a default Color equals black(), not clear().
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// Exact float comparison with no tolerance; a NaN channel makes a colour unequal even to itself.
constexpr bool operator==(Color x, Color y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(Color x, Color y) {
    return !(x == y);
}
constexpr Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(Color x, Color y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Channel-wise product, as a tint.
constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
// Alpha is scaled too: white() * 0.5f is half transparent as well as half as bright.
constexpr Color operator*(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, Color c) {
    return c * s;
}

// A t outside [0, 1] extrapolates: red to blue at 1.5 gives r = -0.5 and b = 1.5.
constexpr Color lerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}
// t is clamped to [0, 1].
constexpr Color lerp(Color x, Color y, float t) {
    return lerpUnclamped(x, y, mathf::clamp01(t));
}

}  // namespace ew

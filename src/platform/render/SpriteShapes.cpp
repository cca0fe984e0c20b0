/*
 * Signed distances, negative inside a shape and positive outside, and the blending that turns them
 * into pixels. A distance goes to fill, coverage turns it into an anti-aliased alpha, and over
 * lays the colour on what the pixel already holds, so the order of the fill calls is the stacking
 * order. Distances combine before that step: std::min joins shapes with a hard crease, smin with a
 * rounded one.
 */
#include "platform/render/SpriteShapes.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace ew::sprite {

float sdCircle(P p, float r) {
    return len(p) - r;
}

float sdBox(P p, P half, float radius) {
    const P q{std::fabs(p.x) - half.x + radius, std::fabs(p.y) - half.y + radius};
    const P m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return len(m) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float sdSegment(P p, P a, P b, float r) {
    const P pa = p - a, ba = b - a;
    // The lower limit on the divisor makes a segment with a == b a plain circle.
    const float h = mathf::clamp01(dotp(pa, ba) / std::max(dotp(ba, ba), 1e-9f));
    return len(pa - ba * h) - r;
}

// Needs at least one vertex, and neighbouring vertices must differ, since each edge's squared
// length is a divisor. Either winding works.
float sdPolygon(P p, const std::vector<P>& v) {
    float d = dotp(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const P e = v[j] - v[i];
        const P w = p - v[i];
        const P b = w - e * mathf::clamp01(dotp(w, e) / dotp(e, e));
        d = std::min(d, dotp(b, b));
        // An edge that a ray from p crosses flips the sign, so an odd number of crossings means
        // inside.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<P> starPoints(float outer, float inner) {
    std::vector<P> v;
    for (int i = 0; i < 10; ++i) {
        const float a = mathf::kPi * 0.5f + static_cast<float>(i) * mathf::kPi / 5.0f;
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return v;
}

float smin(float a, float b, float k) {
    // Where a and b differ by k or more this is the plain minimum; where they are equal it lies k
    // / 4 lower. k must not be 0.
    const float h = mathf::clamp01(0.5f + 0.5f * (b - a) / k);
    return mathf::lerpUnclamped(b, a, h) - k * h * (1 - h);
}

P rotate(P p, float deg) {
    const float a = deg * mathf::kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float sdArrowRight(P p) {
    const float shaft = sdSegment(p, {-0.75f, 0}, {0.1f, 0}, 0.17f);
    const float head = sdPolygon(p, {{0.0f, 0.58f}, {0.9f, 0}, {0.0f, -0.58f}});
    return std::min(shaft, head);
}

// Union of short segments along an arc from a0 to a1 degrees.
float sdArc(P p, float radius, float a0, float a1, float thickness) {
    float d = 1e9f;
    const int steps = 24;
    P prev{radius * std::cos(a0 * mathf::kDeg2Rad), radius * std::sin(a0 * mathf::kDeg2Rad)};
    for (int i = 1; i <= steps; ++i) {
        const float a = (a0 + (a1 - a0) * static_cast<float>(i) / steps) * mathf::kDeg2Rad;
        const P cur{radius * std::cos(a), radius * std::sin(a)};
        d = std::min(d, sdSegment(p, prev, cur, thickness));
        prev = cur;
    }
    return d;
}

namespace {
// One pixel in cell units is 2 / kCell.
constexpr float kPxPerUnit = kCell / 2.0f;
}  // namespace

float coverage(float d) {
    // An edge fades over one pixel: d = 0 gives 0.5, and half a pixel (1/128) outward gives 0.
    return mathf::clamp01(0.5f - d * kPxPerUnit);
}

void over(Rgba& dst, float r, float g, float b, float a) {
    const float outA = a + dst.a * (1 - a);
    // Colours are not premultiplied, so they are divided by outA below; this keeps two transparent
    // layers from dividing by zero.
    if (outA <= 0) {
        dst = {};
        return;
    }
    dst.r = (r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

void fill(Rgba& px, float d, float r, float g, float b, float alpha) {
    over(px, r, g, b, coverage(d) * alpha);
}

}  // namespace ew::sprite

#include "platform/render/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/math/Mathf.h"

namespace ew {

namespace {

// Shapes are signed distances in cell units: the cell spans -1..1 with y up.
struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, float s) {
    return {a.x * s, a.y * s};
}
float dotp(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float len(P a) {
    return std::sqrt(dotp(a, a));
}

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
    const float h = mathf::clamp01(dotp(pa, ba) / std::max(dotp(ba, ba), 1e-9f));
    return len(pa - ba * h) - r;
}

float sdPolygon(P p, const std::vector<P>& v) {
    float d = dotp(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const P e = v[j] - v[i];
        const P w = p - v[i];
        const P b = w - e * mathf::clamp01(dotp(w, e) / dotp(e, e));
        d = std::min(d, dotp(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

float sdHeart(P p) {
    // Tip at y = 0, lobes up to about y = 1.
    p.x = std::fabs(p.x);
    if (p.y + p.x > 1.0f)
        return len(p - P{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
    const float a = dotp(p - P{0, 1}, p - P{0, 1});
    const float k = 0.5f * std::max(p.x + p.y, 0.0f);
    const float b = dotp(p - P{k, k}, p - P{k, k});
    return std::sqrt(std::min(a, b)) * (p.x - p.y >= 0 ? 1.0f : -1.0f);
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

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// One pixel in cell units is 2 / kCell.
constexpr float kPxPerUnit = SpriteAtlas::kCell / 2.0f;

float coverage(float d) {
    return mathf::clamp01(0.5f - d * kPxPerUnit);
}

void over(Rgba& dst, float r, float g, float b, float a) {
    const float outA = a + dst.a * (1 - a);
    if (outA <= 0) {
        dst = {};
        return;
    }
    dst.r = (r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

void fill(Rgba& px, float d, float r, float g, float b, float alpha = 1) {
    over(px, r, g, b, coverage(d) * alpha);
}

using Painter = std::function<Rgba(P)>;

struct Def {
    const char* name;
    float border;
    Painter paint;
};

std::vector<Def> definitions() {
    std::vector<Def> d;
    d.push_back({"square", 0, [](P) { return Rgba{1, 1, 1, 1}; }});
    d.push_back({"circle", 0, [](P p) {
                     Rgba c;
                     fill(c, sdCircle(p, 0.95f), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"ring", 0, [](P p) {
                     Rgba c;
                     fill(c, std::fabs(len(p) - 0.8f) - 0.14f, 1, 1, 1);
                     return c;
                 }});
    d.push_back({"rounded_rect", 40, [](P p) {
                     Rgba c;
                     fill(c, sdBox(p, {0.97f, 0.97f}, 0.5f), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"pill", 63, [](P p) {
                     Rgba c;
                     fill(c, sdCircle(p, 0.97f), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"panel", 40, [](P p) {
                     Rgba c;
                     const float box = sdBox(p, {0.97f, 0.97f}, 0.5f);
                     fill(c, box, 0.55f, 0.55f, 0.58f);
                     fill(c, box + 0.09f, 1, 1, 1);
                     return c;
                 }});
    d.push_back({"knob", 0, [](P p) {
                     Rgba c;
                     const float r = len(p);
                     fill(c, r - 0.95f, 0.7f, 0.7f, 0.72f);
                     const float shade = 1.0f - 0.25f * mathf::clamp01(len(p - P{-0.25f, 0.3f}));
                     fill(c, r - 0.82f, shade, shade, shade);
                     return c;
                 }});
    d.push_back({"heart", 0, [](P p) {
                     Rgba c;
                     // The heart shape spans 1.2 x 1.1 from its tip at the origin; fit the cell.
                     constexpr float k = 0.625f;
                     const float heart = sdHeart({p.x * k, (p.y + 0.88f) * k}) / k;
                     fill(c, heart, 0.93f, 0.16f, 0.24f);
                     const float shine = std::max(sdCircle(p - P{-0.45f, 0.38f}, 0.17f), heart);
                     fill(c, shine, 1, 0.62f, 0.66f, 0.85f);
                     return c;
                 }});
    d.push_back({"coin", 0, [](P p) {
                     Rgba c;
                     fill(c, sdCircle(p, 0.95f), 0.86f, 0.6f, 0.08f);
                     fill(c, sdCircle(p, 0.78f), 1.0f, 0.8f, 0.2f);
                     fill(c, sdSegment(p, {0, -0.38f}, {0, 0.38f}, 0.13f), 0.9f, 0.64f, 0.1f);
                     fill(c, sdCircle(p - P{-0.35f, 0.4f}, 0.12f), 1, 0.95f, 0.7f, 0.8f);
                     return c;
                 }});
    d.push_back({"flame", 0, [](P p) {
                     Rgba c;
                     const float outer = smin(
                         sdCircle(p - P{0, -0.38f}, 0.55f),
                         sdPolygon(p, {{-0.42f, -0.2f}, {0.1f, 0.97f}, {0.47f, -0.2f}}), 0.25f);
                     const float t = mathf::clamp01((p.y + 0.9f) / 1.8f);
                     fill(c, outer, 1.0f, mathf::lerp(0.55f, 0.25f, t), 0.05f);
                     const float inner = smin(
                         sdCircle(p - P{0, -0.5f}, 0.3f),
                         sdPolygon(p, {{-0.22f, -0.45f}, {0.05f, 0.35f}, {0.26f, -0.45f}}), 0.15f);
                     fill(c, inner, 1.0f, 0.9f, 0.35f);
                     return c;
                 }});
    d.push_back(
        {"gem", 0, [](P p) {
             Rgba c;
             const std::vector<P> outline = {
                 {-0.92f, 0.28f}, {-0.5f, 0.72f}, {0.5f, 0.72f}, {0.92f, 0.28f}, {0, -0.92f}};
             fill(c, sdPolygon(p, outline), 0.2f, 0.5f, 0.95f);
             const std::vector<P> crown = {
                 {-0.92f, 0.28f}, {-0.5f, 0.72f}, {0.5f, 0.72f}, {0.92f, 0.28f}};
             fill(c, sdPolygon(p, crown) + 0.02f, 0.5f, 0.8f, 1.0f);
             fill(c, sdPolygon(p, {{-0.3f, 0.28f}, {0.3f, 0.28f}, {0, -0.8f}}) + 0.02f, 0.35f,
                  0.68f, 1.0f);
             return c;
         }});
    d.push_back({"star", 0, [](P p) {
                     Rgba c;
                     fill(c, sdPolygon(p - P{0, -0.06f}, starPoints(0.97f, 0.42f)), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"arrow", 0, [](P p) {
                     Rgba c;
                     fill(c, sdArrowRight(p), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"arrow_up", 0, [](P p) {
                     Rgba c;
                     fill(c, sdArrowRight(rotate(p, -90)), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"arrow_down", 0, [](P p) {
                     Rgba c;
                     fill(c, sdArrowRight(rotate(p, 90)), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"arrow_left", 0, [](P p) {
                     Rgba c;
                     fill(c, sdArrowRight(rotate(p, 180)), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"triangle", 0, [](P p) {
                     Rgba c;
                     fill(c, sdPolygon(p, {{-0.9f, -0.75f}, {0, 0.85f}, {0.9f, -0.75f}}), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"play", 0, [](P p) {
                     Rgba c;
                     fill(c, sdPolygon(p, {{-0.6f, -0.85f}, {-0.6f, 0.85f}, {0.85f, 0}}), 1, 1, 1);
                     return c;
                 }});
    d.push_back({"pause", 0, [](P p) {
                     Rgba c;
                     fill(c,
                          std::min(sdBox(p - P{-0.38f, 0}, {0.2f, 0.78f}, 0.06f),
                                   sdBox(p - P{0.38f, 0}, {0.2f, 0.78f}, 0.06f)),
                          1, 1, 1);
                     return c;
                 }});
    d.push_back({"cross", 0, [](P p) {
                     Rgba c;
                     fill(c,
                          std::min(sdSegment(p, {-0.7f, -0.7f}, {0.7f, 0.7f}, 0.17f),
                                   sdSegment(p, {-0.7f, 0.7f}, {0.7f, -0.7f}, 0.17f)),
                          1, 1, 1);
                     return c;
                 }});
    d.push_back({"check", 0, [](P p) {
                     Rgba c;
                     fill(c,
                          std::min(sdSegment(p, {-0.7f, 0.0f}, {-0.2f, -0.5f}, 0.16f),
                                   sdSegment(p, {-0.2f, -0.5f}, {0.72f, 0.6f}, 0.16f)),
                          1, 1, 1);
                     return c;
                 }});
    d.push_back({"fang", 0, [](P p) {
                     Rgba c;
                     std::vector<P> v;
                     // A curved tooth: wide root at the top, a point bending down-right.
                     for (int i = 0; i <= 8; ++i) {
                         const float t = static_cast<float>(i) / 8;
                         v.push_back({-0.55f + 0.75f * t * t, 0.8f - 1.7f * t});
                     }
                     for (int i = 8; i >= 0; --i) {
                         const float t = static_cast<float>(i) / 8;
                         v.push_back({0.55f - 0.35f * t + 0.0f * t * t, 0.8f - 1.7f * t});
                     }
                     fill(c, sdPolygon(p, v) - 0.02f, 1, 1, 1);
                     return c;
                 }});
    d.push_back(
        {"tail", 0, [](P p) {
             Rgba c;
             const float arc = sdArc(p - P{-0.1f, -0.05f}, 0.55f, 200, 20, 0.12f);
             const float spade = sdPolygon(p, {{0.25f, 0.2f}, {0.95f, 0.35f}, {0.62f, -0.32f}});
             fill(c, std::min(arc, spade), 1, 1, 1);
             return c;
         }});
    d.push_back(
        {"replay", 0, [](P p) {
             Rgba c;
             const float arc = sdArc(p, 0.62f, 110, 390, 0.14f);
             const float head = sdPolygon(p, {{0.1f, 0.95f}, {-0.5f, 0.58f}, {0.1f, 0.22f}});
             fill(c, std::min(arc, head), 1, 1, 1);
             return c;
         }});
    d.push_back({"shield", 0, [](P p) {
                     Rgba c;
                     std::vector<P> v = {{-0.8f, 0.85f}, {0.8f, 0.85f}, {0.78f, 0.1f}};
                     for (int i = 0; i <= 6; ++i) {
                         const float t = static_cast<float>(i) / 6;
                         v.push_back({0.78f * (1 - t), 0.1f - 1.0f * t * t - 0.02f * t});
                     }
                     for (int i = 5; i >= 0; --i) {
                         const float t = static_cast<float>(i) / 6;
                         v.push_back({-0.78f * (1 - t), 0.1f - 1.0f * t * t - 0.02f * t});
                     }
                     v.push_back({-0.78f, 0.1f});
                     const float s = sdPolygon(p, v);
                     fill(c, s, 0.3f, 0.4f, 0.55f);
                     fill(c, s + 0.12f, 0.45f, 0.62f, 0.85f);
                     return c;
                 }});
    return d;
}

}  // namespace

const SpriteAtlas& SpriteAtlas::builtin() {
    static const SpriteAtlas atlas;
    return atlas;
}

int SpriteAtlas::find(std::string_view name) const {
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        if (sprites_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

SpriteAtlas::SpriteAtlas() {
    const std::vector<Def> defs = definitions();
    constexpr int kColumns = 8;
    const int rows = (static_cast<int>(defs.size()) + kColumns - 1) / kColumns;
    image_.width = kColumns * kCell;
    image_.height = rows * kCell;
    image_.rgba.assign(static_cast<std::size_t>(image_.width) * image_.height * 4, 0);
    const float w = static_cast<float>(image_.width);
    const float h = static_cast<float>(image_.height);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const int cx = static_cast<int>(i) % kColumns * kCell;
        const int cy = static_cast<int>(i) / kColumns * kCell;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const P p{(static_cast<float>(x) + 0.5f) / (kCell * 0.5f) - 1.0f,
                          1.0f - (static_cast<float>(y) + 0.5f) / (kCell * 0.5f)};
                const Rgba c = defs[i].paint(p);
                std::uint8_t* px = image_.pixel(cx + x, cy + y);
                auto byte = [](float v) {
                    return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f));
                };
                px[0] = byte(c.r);
                px[1] = byte(c.g);
                px[2] = byte(c.b);
                px[3] = byte(c.a);
            }
        }
        // Half a pixel in from the cell's edge, so filtering never reaches the neighbour.
        const float inset = 0.5f;
        SpriteInfo info;
        info.name = defs[i].name;
        info.uv = Rect((static_cast<float>(cx) + inset) / w, (static_cast<float>(cy) + inset) / h,
                       (kCell - 2 * inset) / w, (kCell - 2 * inset) / h);
        info.size = {static_cast<float>(kCell), static_cast<float>(kCell)};
        info.border = defs[i].border;
        sprites_.push_back(std::move(info));
    }
}

}  // namespace ew

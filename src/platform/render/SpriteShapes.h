#pragma once
// Drawing sprites in code: shapes are signed distances in cell units (the cell spans -1..1 with
// y up), painted into a colour with anti-aliased edges. The atlas draws each named sprite's
// painter into a cell of its own (platform/render/SpriteAtlas.h).
#include <cmath>
#include <functional>
#include <vector>

namespace ew::sprite {

inline constexpr int kCell = 128;  // px per sprite

struct P {
    float x, y;
};
inline P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
inline P operator*(P a, float s) {
    return {a.x * s, a.y * s};
}
inline float dotp(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
inline float len(P a) {
    return std::sqrt(dotp(a, a));
}

float sdCircle(P p, float r);
float sdBox(P p, P half, float radius);
float sdSegment(P p, P a, P b, float r);
float sdPolygon(P p, const std::vector<P>& v);
std::vector<P> starPoints(float outer, float inner);
float smin(float a, float b, float k);  // smooth union
P rotate(P p, float deg);
float sdArrowRight(P p);
// Union of short segments along an arc from a0 to a1 degrees.
float sdArc(P p, float radius, float a0, float a1, float thickness);

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};
float coverage(float d);
void over(Rgba& dst, float r, float g, float b, float a);
void fill(Rgba& px, float d, float r, float g, float b, float alpha = 1);

using Painter = std::function<Rgba(P)>;

// One named sprite; border is the atlas px kept unstretched at each edge (nine-slice), 0
// stretches all.
struct Def {
    const char* name;
    float border;
    Painter paint;
};

}  // namespace ew::sprite

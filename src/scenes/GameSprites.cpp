/*
 * Builds the list of interface sprites, each a name paired with a function that turns a point p of
 * the cell into a colour. Shapes are signed distances, negative inside, so they combine by
 * arithmetic: min joins two, max keeps their overlap, subtracting a number grows a shape and
 * adding one shrinks it. Each function starts from an empty Rgba and paints layers with fill, so a
 * later call lies over an earlier one and the order of calls matters. The functions capture
 * nothing and depend on p alone.
 */
#include "scenes/GameSprites.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace game {

namespace {

using namespace ew::sprite;
namespace mathf = ew::mathf;

// Signed distance to a heart, negative inside. p is a copy, so folding it onto the right half by
// |x| leaves the caller's point alone, and one lobe serves both sides.
float sdHeart(P p) {
    // Tip at y = 0, lobes up to about y = 1.
    p.x = std::fabs(p.x);
    // Above the line x + y = 1 the nearest outline is the round lobe, a circle about (0.25, 0.75)
    // of radius sqrt(2)/4, about 0.354.
    if (p.y + p.x > 1.0f)
        return len(p - P{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
    // Below that line the nearest outline is either the notch at (0, 1) or the straight side y =
    // x; a and b are the squared distances to them. The max with 0 stops the side at the tip.
    const float a = dotp(p - P{0, 1}, p - P{0, 1});
    const float k = 0.5f * std::max(p.x + p.y, 0.0f);
    const float b = dotp(p - P{k, k}, p - P{k, k});
    // The root is taken once, on the smaller square. Points with x below y lie inside and get the
    // minus sign.
    return std::sqrt(std::min(a, b)) * (p.x - p.y >= 0 ? 1.0f : -1.0f);
}

}  // namespace

std::vector<ew::sprite::Def> gameSprites() {
    std::vector<Def> d;

    d.push_back({"heart", 0, [](P p) {
                     Rgba c;
                     // The heart shape spans 1.2 x 1.1 from its tip at the origin; fit the cell.
                     constexpr float k = 0.625f;
                     // Scaling p by k shrinks distances too, so dividing by k brings the result
                     // back to cell units. The tip lands at y = -0.88 and the lobes reach about
                     // 1.104 / 0.625 - 0.88 = 0.89.
                     const float heart = sdHeart({p.x * k, (p.y + 0.88f) * k}) / k;
                     fill(c, heart, 0.93f, 0.16f, 0.24f);
                     // The max with the heart clips the highlight, so it can't spill past the
                     // outline.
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
                     // smin melts the round base and the pointed triangle into one outline; a
                     // plain min would leave creases where they meet.
                     const float outer = smin(
                         sdCircle(p - P{0, -0.38f}, 0.55f),
                         sdPolygon(p, {{-0.42f, -0.2f}, {0.1f, 0.97f}, {0.47f, -0.2f}}), 0.25f);
                     // t runs from 0 at y = -0.9 to 1 at y = 0.9, which lowers green from 0.55 to
                     // 0.25: orange at the base, redder at the tip. At y = 0 green is 0.4.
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
             // The 0.02 inset leaves a thin rim of the darker base colour around the facet.
             fill(c, sdPolygon(p, crown) + 0.02f, 0.5f, 0.8f, 1.0f);
             fill(c, sdPolygon(p, {{-0.3f, 0.28f}, {0.3f, 0.28f}, {0, -0.8f}}) + 0.02f, 0.35f,
                  0.68f, 1.0f);
             return c;
         }});

    d.push_back({"fang", 0, [](P p) {
                     Rgba c;
                     std::vector<P> v;
                     // A curved tooth: wide root at the top, a point bending down-right.
                     for (int i = 0; i <= 8; ++i) {
                         // The left edge bends with t squared, from (-0.55, 0.8) at the root to
                         // (0.2, -0.9) at the point.
                         const float t = static_cast<float>(i) / 8;
                         v.push_back({-0.55f + 0.75f * t * t, 0.8f - 1.7f * t});
                     }
                     for (int i = 8; i >= 0; --i) {
                         const float t = static_cast<float>(i) / 8;
                         // The right edge is walked from the point back up to (0.55, 0.8), so that
                         // the vertices form one loop round the tooth.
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
             // One fill of the joined shape, so the curve and the spade share a single silhouette.
             fill(c, std::min(arc, spade), 1, 1, 1);
             return c;
         }});

    d.push_back({"shield", 0, [](P p) {
                     Rgba c;
                     std::vector<P> v = {{-0.8f, 0.85f}, {0.8f, 0.85f}, {0.78f, 0.1f}};
                     // The right side curves from the shoulder at (0.78, 0.1) down to the tip,
                     // where t = 1 gives (0, -0.92).
                     for (int i = 0; i <= 6; ++i) {
                         const float t = static_cast<float>(i) / 6;
                         v.push_back({0.78f * (1 - t), 0.1f - 1.0f * t * t - 0.02f * t});
                     }
                     // The left side mirrors it upward, starting at 5 because the tip is already
                     // in the list.
                     for (int i = 5; i >= 0; --i) {
                         const float t = static_cast<float>(i) / 6;
                         v.push_back({-0.78f * (1 - t), 0.1f - 1.0f * t * t - 0.02f * t});
                     }
                     v.push_back({-0.78f, 0.1f});
                     const float s = sdPolygon(p, v);
                     fill(c, s, 0.3f, 0.4f, 0.55f);
                     // Shrinking the same shape by 0.12 leaves a darker border of that width.
                     fill(c, s + 0.12f, 0.45f, 0.62f, 0.85f);
                     return c;
                 }});
    return d;
}

}  // namespace game

/*
 * Describes a rectangle by corner and size and derives its far edges on demand, so moving x or y
 * shifts the whole rectangle. The containment and overlap tests assume width and height are not
 * negative.
 */
#pragma once

#include "platform/math/Vec.h"

namespace ew {

// Axis-aligned rectangle from its minimum corner (x, y) and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    // Corners are not reordered: if hi is below lo on an axis the size goes negative, and
    // contains() is then false for every point.
    static constexpr Rect fromMinMax(Vec2 lo, Vec2 hi) {
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 position() const { return {x, y}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {xMax(), yMax()}; }

    // Minimum edges inside, maximum edges outside, so tiled rects never both claim a point.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
    }
    // Strict comparisons mean that rectangles sharing just an edge do not overlap: for spans 0..10
    // and 10..20, 10 > 10 fails.
    constexpr bool overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) {
    return !(a == b);
}

}  // namespace ew

/*
 * Pins down the edge rules of Rect, the arithmetic and clamping of Color, and how Ray turns a
 * parameter into a point. The comparisons are mostly exact, since the inputs are chosen so that
 * the results need no tolerance.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/Color.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"

namespace ew {
namespace {

// Minimum edges belong to the rect and maximum edges do not: with x 10 and width 100, x = 109.9 is
// inside and x = 110 is outside.
TEST(Rect, ContainsIncludesMinimumEdgesOnly) {
    const Rect r{10, 20, 100, 50};
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},  {{60, 45}, true},    {{109.9f, 69.9f}, true}, {{110, 45}, false},
        {{60, 70}, false}, {{9.9f, 45}, false}, {{60, 19.9f}, false},    {{-60, -45}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p;
    }
    EXPECT_EQ(r.xMax(), 110);
    EXPECT_EQ(r.yMax(), 70);
    EXPECT_EQ(r.center(), Vec2(60, 45));
    EXPECT_FALSE(Rect{}.contains({0, 0}));  // empty rect holds nothing
}

TEST(Rect, TiledRectsNeverShareAPoint) {
    const Rect left{0, 0, 50, 50};
    const Rect right{50, 0, 50, 50};
    EXPECT_FALSE(left.contains({50, 10}));
    EXPECT_TRUE(right.contains({50, 10}));
    // Rects that only touch along x = 50 do not overlap, which agrees with contains giving that
    // edge to the right one alone.
    EXPECT_FALSE(left.overlaps(right));
    // These two share the unit square from (49, 49) to (50, 50).
    EXPECT_TRUE(left.overlaps(Rect{49, 49, 10, 10}));
    EXPECT_EQ(Rect::fromMinMax({1, 2}, {4, 6}), Rect(1, 2, 3, 4));
}

TEST(Color, LerpClampsAndWithAlphaKeepsRgb) {
    EXPECT_EQ(lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(lerp(Color::black(), Color::white(), 2), Color::white());
    EXPECT_EQ(lerp(Color::red(), Color::blue(), -1), Color::red());
    // Alpha is interpolated along with the colour: a quarter of the way from 0 to 1 is 0.25.
    EXPECT_EQ(lerp(Color::clear(), Color::black(), 0.25f), Color(0, 0, 0, 0.25f));
    EXPECT_EQ(Color::green().withAlpha(0.3f), Color(0, 1, 0, 0.3f));
    EXPECT_NE(Color::yellow(), Color::red());
    EXPECT_EQ(Color::gray(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color{}.a, 1);
    // The product works per channel, so white leaves a colour unchanged.
    EXPECT_EQ(Color::white() * Color::red(), Color::red());
}

TEST(Ray, AtWalksAlongTheDirection) {
    const Ray r{{1, 2, 3}, Vec3::forward()};
    EXPECT_EQ(r.at(0), Vec3(1, 2, 3));
    EXPECT_EQ(r.at(4), Vec3(1, 2, 7));
}

}  // namespace
}  // namespace ew

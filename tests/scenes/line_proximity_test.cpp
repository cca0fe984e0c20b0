#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scenes/LineProximity.h"

namespace game::test {
namespace {

using ew::Vec3;

// A small fixed generator, so every run checks the same points.
struct Lcg {
    std::uint32_t state;
    float next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

struct LineCase {
    const char* name;
    std::vector<Vec3> line;
    float reach;
};

class LineProximityAgrees : public ::testing::TestWithParam<LineCase> {};

// The grid may only skip work: every point gets the answer of the full walk over the segments,
// including points right at the reach, where rounding decides.
TEST_P(LineProximityAgrees, WithTheDistanceToEverySegment) {
    const LineCase& c = GetParam();
    const LineProximity near(c.line, c.reach);
    Lcg rng{12345};
    int inside = 0;
    for (int i = 0; i < 20000; ++i) {
        Vec3 p{rng.next(-300, 300), rng.next(-5, 40), rng.next(-300, 300)};
        if (i % 2 == 0 && c.line.size() > 1) {
            // Half the points land close to a segment, at about the reach from it.
            const std::size_t k =
                1 + static_cast<std::size_t>(rng.next(0, 0.999f) *
                                             static_cast<float>(c.line.size() - 1));
            const Vec3 a = c.line[k - 1];
            const Vec3 b = c.line[k];
            const float t = rng.next(-0.2f, 1.2f);
            p = Vec3{a.x + (b.x - a.x) * t + rng.next(-1.2f, 1.2f) * c.reach, p.y,
                     a.z + (b.z - a.z) * t + rng.next(-1.2f, 1.2f) * c.reach};
        }
        const bool expected = LineProximity::flatDistance(c.line, p) < c.reach;
        ASSERT_EQ(near.within(p), expected) << "at (" << p.x << ", " << p.z << ")";
        inside += expected ? 1 : 0;
    }
    if (c.line.size() > 1 && c.reach > 0) {
        EXPECT_GT(inside, 1000) << "the points must test both answers";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineProximityAgrees,
    ::testing::Values(
        LineCase{"winding",
                 {{-250, 0, -250},
                  {-100, 3, -40},
                  {-20, 1, 10},
                  {60, 8, -90},
                  {130, 0, 40},
                  {240, 2, 260}},
                 3},
        LineCase{"wide", {{0, 0, -280}, {10, 0, 0}, {-30, 0, 280}}, 20},
        LineCase{"repeated_points", {{5, 0, 5}, {5, 0, 5}, {80, 0, 5}, {80, 0, 5}, {80, 0, 90}}, 4},
        LineCase{"one_point", {{10, 0, 10}}, 5}, LineCase{"empty", {}, 5},
        LineCase{"no_reach", {{0, 0, 0}, {100, 0, 0}}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(LineProximity, FlatDistanceIgnoresHeightAndClampsToTheEnds) {
    const std::vector<Vec3> line{{0, 0, 0}, {10, 50, 0}};
    EXPECT_FLOAT_EQ(LineProximity::flatDistance(line, {5, -30, 4}), 4);
    EXPECT_FLOAT_EQ(LineProximity::flatDistance(line, {13, 0, 4}), 5);
    EXPECT_FLOAT_EQ(LineProximity::flatDistance(line, {-3, 0, -4}), 5);
}

}  // namespace
}  // namespace game::test

// The fields on every level's ground: there are plots in view of the flight, they lie on the
// ground (not floating, not sunk), and they leave the flight's track, the ground route and the
// rivers clear.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/LevelData.h"
#include "scenes/LevelScene.h"
#include "scenes/Terrain.h"
#include "support/LevelStart.h"
#include "support/TestEngine.h"

namespace game {
namespace {

// Flat distance from a point to a line of points.
float toLine(const std::vector<ew::Vec3>& line, ew::Vec3 p) {
    float best = 1e9f;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const ew::Vec3 a = line[i - 1];
        const float abx = line[i].x - a.x;
        const float abz = line[i].z - a.z;
        const float len2 = abx * abx + abz * abz;
        if (len2 <= 0)
            continue;
        const float t =
            std::fmax(0.0f, std::fmin(1.0f, ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2));
        best = std::fmin(best, std::hypot(p.x - (a.x + abx * t), p.z - (a.z + abz * t)));
    }
    return best;
}

class GroundFields : public ::testing::TestWithParam<int> {};

TEST_P(GroundFields, PlotsLieOnTheGroundClearOfTheWays) {
    const int level = GetParam();
    ew::test::TestEngine t;
    ew::test::setUpGame(t);
    ew::test::startLevel(t, level);
    t.step();
    const LevelData& data = levelCatalog()[static_cast<std::size_t>(level - 1)];
    const Terrain terrain(data.terrain);
    ew::Object* levels = t->findObject("LevelManager");
    ASSERT_NE(levels, nullptr);
    ew::Object* fields =
        levels->child(static_cast<std::size_t>(level - 1)).findDescendant("Fields");
    ASSERT_NE(fields, nullptr);
    const auto* r = fields->getComponent<ew::MeshRenderer>();
    ASSERT_TRUE(r != nullptr && r->mesh());
    const ew::Mesh& mesh = *r->mesh();
    // The smallest plot has 15 columns of vertices (its furrows) by 5 rows.
    constexpr int kSmallestPlot = 75;
    int nearTheFlight = 0;
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        const ew::Vec3 p = fields->transform().transformPoint(mesh.positions[i]);
        ASSERT_NEAR(p.y - terrain.heightAt(p.x, p.z), 0.15f, 0.01f) << "on the ground";
        ASSERT_GT(toLine(data.flightPath, p), 4.0f) << "the flight's track stays clear";
        ASSERT_GT(toLine(data.groundRoute, p), 4.0f) << "the route stays clear";
        for (const Box& zone : data.gameOverZones) {
            const float dx = std::fmax(0.0f, std::fabs(p.x - zone.center.x) - zone.size.x * 0.5f);
            const float dz = std::fmax(0.0f, std::fabs(p.z - zone.center.z) - zone.size.z * 0.5f);
            ASSERT_GT(std::hypot(dx, dz), 3.9f) << "no field in a river or on its banks";
        }
        if (toLine(data.flightPath, p) < 25)
            ++nearTheFlight;  // within the flight's view
    }
    EXPECT_GE(nearTheFlight, 20 * kSmallestPlot) << "enough plots to be seen from the flight";
}

INSTANTIATE_TEST_SUITE_P(Levels, GroundFields, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace game

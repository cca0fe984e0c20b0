/*
 * Computes the ground height as a sum of sine waves whose phases come from the level's seed, plus
 * a rim that climbs at the borders. Nothing is stored but the shape and phases, so a point gives
 * the same height whether asked for alone or through a grid.
 */
#include "scenes/Terrain.h"

#include <cmath>
#include <cstdint>

namespace game {

Terrain::Terrain(const TerrainShape& shape) : shape_(shape) {
    // A tiny LCG keeps the phases the same on every machine for a seed.
    std::uint32_t s = static_cast<std::uint32_t>(shape.seed) * 2654435761u + 12345u;
    for (float& p : phase_) {
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the quotient stays below 1 and the phase
        // within one turn.
        p = static_cast<float>(s >> 8) / static_cast<float>(1u << 24) * 6.2831853f;
    }
}

float Terrain::heightAt(float x, float z) const {
    const float k = 6.2831853f / shape_.hillScale;
    float h = 0.55f * std::sin(x * k + phase_[0]) * std::cos(z * k * 0.8f + phase_[1]);
    h += 0.3f * std::sin((x * 0.6f + z * 0.8f) * k * 1.7f + phase_[2]);
    h += 0.15f * std::cos((x * 0.9f - z * 0.4f) * k * 3.1f + phase_[3]);
    // The weights 0.55, 0.3 and 0.15 add up to 1, so the sum lies in -1..1 before this step.
    h = (h + 1.0f) * 0.5f;  // 0..1
    // Rise toward the edges so a level reads as a valley.
    const float ex = std::fabs(x) / (shape_.width * 0.5f);
    const float ez = std::fabs(z) / (shape_.length * 0.5f);
    const float edge = std::fmax(ex, ez);
    // Zero over the inner 80 percent, 1 at the border. At width 200 and x = 90, edge is 0.9 and
    // rim 0.5, which adds half of hillHeight.
    const float rim = edge > 0.8f ? (edge - 0.8f) * 5.0f : 0.0f;
    return shape_.hillHeight * h + rim * rim * shape_.hillHeight * 2.0f;
}

Terrain::Grid Terrain::sample(float cellSize) const {
    Grid g;
    g.cellSize = cellSize;
    // Heights sit on cell corners, hence one more than the cells. Width 100 with cells of 8 gives
    // 13 cells, 14 columns and an origin at -52, so the grid overhangs the level by 2 on each
    // side. cellSize must be above zero.
    g.columns = static_cast<int>(std::ceil(shape_.width / cellSize)) + 1;
    g.rows = static_cast<int>(std::ceil(shape_.length / cellSize)) + 1;
    g.originX = -0.5f * cellSize * static_cast<float>(g.columns - 1);
    g.originZ = -0.5f * cellSize * static_cast<float>(g.rows - 1);
    g.heights.resize(static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows));
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            g.heights[static_cast<std::size_t>(r * g.columns + c)] =
                heightAt(g.originX + static_cast<float>(c) * cellSize,
                         g.originZ + static_cast<float>(r) * cellSize);
        }
    }
    return g;
}

}  // namespace game

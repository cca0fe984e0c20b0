#pragma once
// The rolling ground of a level: one height function, sampled the same way for the drawn mesh,
// the physics height field and the placing of objects on the ground.
#include <vector>

#include "scenes/LevelData.h"

namespace game {

class Terrain {
  public:
    explicit Terrain(const TerrainShape& shape);

    float heightAt(float x, float z) const;
    const TerrainShape& shape() const { return shape_; }

    // A grid of heights over the level's extent, centred on the origin, row-major in z.
    struct Grid {
        int columns = 0;  // along x
        int rows = 0;     // along z
        float cellSize = 0;
        float originX = 0;  // world x of column 0
        float originZ = 0;  // world z of row 0
        std::vector<float> heights;
    };
    Grid sample(float cellSize) const;

  private:
    TerrainShape shape_;
    float phase_[6];
};

}  // namespace game

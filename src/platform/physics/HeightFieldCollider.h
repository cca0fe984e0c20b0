#pragma once
// Static ground from a grid of heights. Vertex (col, row) lies at local
// (col * cellSize, heights[row * cols + col], row * cellSize) from the object's position plus
// center, so the grid spans +X and +Z from there. Never a moving part of a rigid body: below
// one it still stays in the world as a static (or code-moved) collider of its own.
#include <vector>

#include "platform/physics/Collider.h"

namespace ew {

class HeightFieldCollider final : public Collider {
  public:
    HeightFieldCollider() : Collider(Shape::HeightField) {}

    // At least 2 x 2 points, heights.size() == cols * rows and cellSize > 0; otherwise the call
    // is refused with a log line and the previous grid stays.
    bool setHeights(int cols, int rows, float cellSize, std::vector<float> heights);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    float cellSize() const { return cellSize_; }  // m
    const std::vector<float>& heights() const { return heights_; }
    bool empty() const { return heights_.empty(); }

  private:
    int cols_ = 0;
    int rows_ = 0;
    float cellSize_ = 1.0f;
    std::vector<float> heights_;
};

}  // namespace ew

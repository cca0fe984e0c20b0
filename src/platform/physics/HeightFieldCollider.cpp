/*
 * Takes a grid of heights from the caller, checks it as a whole and replaces the stored grid only
 * if every check passes.
 */
#include "platform/physics/HeightFieldCollider.h"

#include <cmath>
#include <string>

#include "platform/services/Log.h"

namespace ew {

bool HeightFieldCollider::setHeights(int cols, int rows, float cellSize,
                                     std::vector<float> heights) {
    // Both factors are widened before multiplying, so a large grid cannot overflow int. A 3 x 4
    // grid needs exactly 12 heights.
    const bool sizeOk =
        cols >= 2 && rows >= 2 &&
        heights.size() == static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    bool finite = true;
    for (float h : heights)
        finite = finite && std::isfinite(h);
    // Written as !(cellSize > 0) so that NaN is refused too.
    if (!sizeOk || !(cellSize > 0) || !finite) {
        Log::error("HeightFieldCollider: a " + std::to_string(cols) + " x " + std::to_string(rows) +
                   " grid needs at least 2 x 2 finite heights (got " +
                   std::to_string(heights.size()) + ") and a cell size above 0; kept the old grid");
        return false;
    }
    cols_ = cols;
    rows_ = rows;
    cellSize_ = cellSize;
    heights_ = std::move(heights);
    shapeChanged();
    return true;
}

}  // namespace ew

#include "scenes/LineProximity.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kNone = 1e9f;  // squared distance with no segment
// Cells hold every segment that comes within reach plus this much: far more than the rounding
// of the squared distance, so a segment left out can never be the one within reach.
constexpr float kSlack = 1;  // m

// Squared flat distance from p to segment i (line[i - 1] to line[i]); kNone when it has no length.
float segmentDistance2(const std::vector<ew::Vec3>& line, std::size_t i, ew::Vec3 p) {
    const ew::Vec3 a = line[i - 1];
    const ew::Vec3 ab{line[i].x - a.x, 0, line[i].z - a.z};
    const float len2 = ab.x * ab.x + ab.z * ab.z;
    if (len2 <= 0)
        return kNone;
    const float t =
        std::fmax(0.0f, std::fmin(1.0f, ((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2));
    const float dx = p.x - (a.x + ab.x * t);
    const float dz = p.z - (a.z + ab.z * t);
    return dx * dx + dz * dz;
}

}  // namespace

float LineProximity::flatDistance(const std::vector<ew::Vec3>& line, ew::Vec3 p) {
    float best = kNone;
    for (std::size_t i = 1; i < line.size(); ++i)
        best = std::fmin(best, segmentDistance2(line, i, p));
    return std::sqrt(best);
}

LineProximity::LineProximity(const std::vector<ew::Vec3>& line, float reach)
    : line_(line), reach_(reach) {
    if (line.size() < 2 || !(reach > 0))
        return;
    const float pad = reach + kSlack;
    float minX = line[0].x, maxX = line[0].x, minZ = line[0].z, maxZ = line[0].z;
    for (const ew::Vec3& v : line) {
        minX = std::fmin(minX, v.x);
        maxX = std::fmax(maxX, v.x);
        minZ = std::fmin(minZ, v.z);
        maxZ = std::fmax(maxZ, v.z);
    }
    originX_ = minX - pad;
    originZ_ = minZ - pad;
    columns_ = static_cast<int>((maxX + pad - originX_) / kCell) + 1;
    rows_ = static_cast<int>((maxZ + pad - originZ_) / kCell) + 1;
    // Each segment goes into the cells its padded bounds touch: counted first, then filled.
    auto cellsOf = [&](std::size_t i, auto&& visit) {
        const ew::Vec3 a = line[i - 1];
        const ew::Vec3 b = line[i];
        const int c0 = static_cast<int>((std::fmin(a.x, b.x) - pad - originX_) / kCell);
        const int c1 = static_cast<int>((std::fmax(a.x, b.x) + pad - originX_) / kCell);
        const int r0 = static_cast<int>((std::fmin(a.z, b.z) - pad - originZ_) / kCell);
        const int r1 = static_cast<int>((std::fmax(a.z, b.z) + pad - originZ_) / kCell);
        for (int r = std::max(0, r0); r <= std::min(rows_ - 1, r1); ++r) {
            for (int c = std::max(0, c0); c <= std::min(columns_ - 1, c1); ++c)
                visit(static_cast<std::size_t>(r * columns_ + c));
        }
    };
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    start_.assign(cells + 1, 0);
    for (std::size_t i = 1; i < line.size(); ++i)
        cellsOf(i, [&](std::size_t cell) { ++start_[cell + 1]; });
    for (std::size_t cell = 0; cell < cells; ++cell)
        start_[cell + 1] += start_[cell];
    segments_.resize(start_[cells]);
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t i = 1; i < line.size(); ++i) {
        cellsOf(i,
                [&](std::size_t cell) { segments_[fill[cell]++] = static_cast<std::uint32_t>(i); });
    }
}

bool LineProximity::within(ew::Vec3 p) const {
    if (start_.empty())
        return false;
    const float fx = (p.x - originX_) / kCell;
    const float fz = (p.z - originZ_) / kCell;
    if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(columns_) &&
          fz < static_cast<float>(rows_))) {
        return false;  // farther than any padded segment reaches
    }
    const std::size_t cell =
        static_cast<std::size_t>(static_cast<int>(fz) * columns_ + static_cast<int>(fx));
    // The root of the smallest squared distance is below the reach exactly when some segment's
    // root is, as the square root never decreases.
    for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        if (std::sqrt(segmentDistance2(line_, segments_[k], p)) < reach_)
            return true;
    }
    return false;
}

}  // namespace game

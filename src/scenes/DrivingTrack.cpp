/*
 * Turns a level's landscape and road control points into one height grid with the road cut in. The
 * constructor samples the landscape, traces the road into stations, then cuts these into the grid.
 * That order matters: the cut reads the stations' finished heights and blends them with hill
 * heights that are still untouched. It also records how far samples near the road lie from it,
 * which roadDistance looks up. The public queries only read.
 */
#include "scenes/DrivingTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only steer the curve.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

DrivingTrack::DrivingTrack(const DrivingLevel& level) : width_(level.roadWidth) {
    const Terrain terrain(level.terrain);
    grid_ = terrain.sample(kCell);
    traceRoad(level.road, terrain);
    cutRoad();
}

void DrivingTrack::traceRoad(const std::vector<Vec3>& controls, const Terrain& terrain) {
    // A dense curve through the control points, then stations at even spacing along it.
    std::vector<Vec3> dense;
    const std::size_t n = controls.size();
    // An index off either end yields the end point again, which gives the first and last segments
    // their outer neighbours. Heights are dropped so lengths are measured flat.
    auto at = [&](std::ptrdiff_t i) {
        i = std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1);
        return flat(controls[static_cast<std::size_t>(i)]);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::ptrdiff_t>(i);
        const float len = (at(k + 1) - at(k)).length();
        const int steps = std::max(2, static_cast<int>(len / 0.5f));
        // Stops short of t = 1, which the next segment supplies as its t = 0, so joints are not
        // doubled.
        for (int s = 0; s < steps; ++s) {
            dense.push_back(catmullRom(at(k - 1), at(k), at(k + 1), at(k + 2),
                                       static_cast<float>(s) / static_cast<float>(steps)));
        }
    }
    dense.push_back(at(static_cast<std::ptrdiff_t>(n) - 1));
    road_.clear();
    float along = 0, next = 0;
    for (std::size_t i = 0; i < dense.size(); ++i) {
        if (i > 0)
            along += (dense[i] - dense[i - 1]).length();
        // The tolerance forgives rounding in the summed length. The last point is kept in any
        // case, so the final gap can be shorter than kStation.
        if (along + 1e-4f >= next || i + 1 == dense.size()) {
            road_.push_back({dense[i], {}, along});
            next = along + kStation;
        }
    }
    for (std::size_t i = 0; i < road_.size(); ++i) {
        const Vec3 a = road_[i > 0 ? i - 1 : 0].position;
        const Vec3 b = road_[std::min(i + 1, road_.size() - 1)].position;
        Vec3 t = flat(b - a);
        road_[i].tangent = t.lengthSquared() > 1e-8f ? t.normalized() : Vec3::forward();
    }
    // Heights: the ground's, smoothed twice over 30 m, so the road rolls gently.
    std::vector<float> h(road_.size());
    for (std::size_t i = 0; i < road_.size(); ++i)
        h[i] = terrain.heightAt(road_[i].position.x, road_[i].position.z);
    // Seven stations either side make 15 heights over about 28 m. The window shrinks near the
    // ends, where station 0 averages 8 heights on a long road, hence the division by count.
    constexpr int kHalfWindow = 7;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> s(h.size());
        for (std::size_t i = 0; i < h.size(); ++i) {
            float sum = 0;
            int count = 0;
            for (int d = -kHalfWindow; d <= kHalfWindow; ++d) {
                const auto j = static_cast<std::ptrdiff_t>(i) + d;
                if (j < 0 || j >= static_cast<std::ptrdiff_t>(h.size()))
                    continue;
                sum += h[static_cast<std::size_t>(j)];
                ++count;
            }
            s[i] = sum / static_cast<float>(count);
        }
        h.swap(s);
    }
    for (std::size_t i = 0; i < road_.size(); ++i)
        road_[i].position.y = h[i];
}

void DrivingTrack::cutRoad() {
    const float flatHalf = width_ * 0.5f + kShoulder;
    const float reach = flatHalf + kBank;
    distance_.assign(grid_.heights.size(), std::numeric_limits<float>::max());
    std::vector<float> roadHeight(grid_.heights.size(), 0);
    // For an 8 m road, flatHalf is 4 + 3 = 7 and reach is 17, so with 2 m cells span is 9 + 1 =
    // 10.
    const int span = static_cast<int>(std::ceil(reach / grid_.cellSize)) + 1;
    for (const RoadStation& st : road_) {
        const int c0 = static_cast<int>(std::floor((st.position.x - grid_.originX) / kCell));
        const int r0 = static_cast<int>(std::floor((st.position.z - grid_.originZ) / kCell));
        for (int r = std::max(0, r0 - span); r <= std::min(grid_.rows - 1, r0 + span); ++r) {
            for (int c = std::max(0, c0 - span); c <= std::min(grid_.columns - 1, c0 + span); ++c) {
                const float x = grid_.originX + static_cast<float>(c) * kCell;
                const float z = grid_.originZ + static_cast<float>(r) * kCell;
                const Vec3 off{x - st.position.x, 0, z - st.position.z};
                const float alongRoad = std::fabs(dot(off, st.tangent));
                const float across = std::fabs(cross(st.tangent, off).y);
                // The first half spacing along the road counts as nothing, so d between stations
                // is the sideways distance. A sample 3 m along and 4 m across gets sqrt(2 * 2 + 4
                // * 4), about 4.47.
                const float beyond = std::max(0.0f, alongRoad - kStation * 0.5f);
                const float d = std::sqrt(beyond * beyond + across * across);
                const auto k = static_cast<std::size_t>(r * grid_.columns + c);
                if (d < distance_[k]) {
                    distance_[k] = d;
                    roadHeight[k] = st.position.y;
                }
            }
        }
    }
    // Runs after all stations have competed, as blending overwrites the hill height it starts
    // from.
    for (std::size_t k = 0; k < grid_.heights.size(); ++k) {
        const float d = distance_[k];
        if (d >= reach)
            continue;
        // With flatHalf at 7, a sample 12 m out has t = 0.5 and ends halfway between road and
        // hill. The curve is level at both ends, so the bank joins without a crease.
        const float t = d <= flatHalf ? 0.0f : (d - flatHalf) / kBank;
        const float smooth = t * t * (3 - 2 * t);
        grid_.heights[k] = roadHeight[k] + (grid_.heights[k] - roadHeight[k]) * smooth;
    }
}

float DrivingTrack::heightAt(float x, float z) const {
    // Points off the grid take the edge's height. The margin keeps c + 1 and r + 1 inside: with
    // 101 columns fx stops at 99.999 and c at 99.
    const float fx = std::clamp((x - grid_.originX) / kCell, 0.0f,
                                static_cast<float>(grid_.columns - 1) - 1e-3f);
    const float fz =
        std::clamp((z - grid_.originZ) / kCell, 0.0f, static_cast<float>(grid_.rows - 1) - 1e-3f);
    const int c = static_cast<int>(fx), r = static_cast<int>(fz);
    const float tx = fx - static_cast<float>(c), tz = fz - static_cast<float>(r);
    auto h = [&](int cc, int rr) {
        return grid_.heights[static_cast<std::size_t>(rr * grid_.columns + cc)];
    };
    const float a = h(c, r) + (h(c + 1, r) - h(c, r)) * tx;
    const float b = h(c, r + 1) + (h(c + 1, r + 1) - h(c, r + 1)) * tx;
    return a + (b - a) * tz;
}

float DrivingTrack::roadDistance(float x, float z) const {
    // Reads the nearest sample without interpolating, so the answer moves in steps of a cell.
    const int c = static_cast<int>(std::lround((x - grid_.originX) / kCell));
    const int r = static_cast<int>(std::lround((z - grid_.originZ) / kCell));
    if (c < 0 || r < 0 || c >= grid_.columns || r >= grid_.rows)
        return std::numeric_limits<float>::max();
    return distance_[static_cast<std::size_t>(r * grid_.columns + c)];
}

const RoadStation& DrivingTrack::nearestStation(Vec3 p) const {
    std::size_t best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < road_.size(); ++i) {
        // Compared flat, so the height of p plays no part; the earlier station wins a tie.
        const float d = flat(road_[i].position - p).lengthSquared();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return road_[best];
}

}  // namespace game

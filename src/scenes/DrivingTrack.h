#pragma once
// The ground of a driving level: the level's landscape with its road cut in. The road follows
// a smooth curve through its control points at a smoothed height; the ground beside it is
// flattened to the road and blends back into the hills over a bank. The same grid serves the
// physics ground and the drawn one, so the wheels run where the road is drawn.
#include <vector>

#include "scenes/DrivingLevelData.h"
#include "scenes/Terrain.h"

namespace game {

struct RoadStation {
    Vec3 position;       // on the road's centre, at its surface
    Vec3 tangent;        // unit, flat, along the road
    float distance = 0;  // m from the road's start
};

class DrivingTrack {
  public:
    static constexpr float kCell = 2;      // m between physics samples
    static constexpr float kStation = 2;   // m between road stations
    static constexpr float kShoulder = 3;  // m of flat ground beyond each road edge
    static constexpr float kBank = 10;     // m over which the ground blends back

    explicit DrivingTrack(const DrivingLevel& level);

    const Terrain::Grid& grid() const { return grid_; }
    const std::vector<RoadStation>& road() const { return road_; }
    float roadWidth() const { return width_; }
    // Ground height at a point, as the physics grid has it (bilinear between samples).
    float heightAt(float x, float z) const;
    // Distance (m, flat) from the road's centre line; large far away from it.
    float roadDistance(float x, float z) const;
    // The station nearest to a point.
    const RoadStation& nearestStation(Vec3 p) const;

  private:
    void traceRoad(const std::vector<Vec3>& controls, const Terrain& terrain);
    void cutRoad();

    float width_;
    Terrain::Grid grid_;
    std::vector<float> distance_;  // per grid sample, to the road
    std::vector<RoadStation> road_;
};

}  // namespace game

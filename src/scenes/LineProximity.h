#pragma once
// Whether a point lies within a flat reach of a line of points (x and z; heights ignored), for
// painting tracks into the ground's colours. The segments are bucketed on a grid once, so each
// question looks at the few segments nearby instead of all of them; the answer is the same as
// comparing flatDistance() with the reach.
#include <cstdint>
#include <vector>

#include "platform/math/Vec.h"

namespace game {

class LineProximity {
  public:
    LineProximity(const std::vector<ew::Vec3>& line, float reach);

    // flatDistance(line, p) < reach.
    bool within(ew::Vec3 p) const;

    // Flat distance (m) from p to the nearest segment of line; 1e9 squared's root without one.
    static float flatDistance(const std::vector<ew::Vec3>& line, ew::Vec3 p);

  private:
    static constexpr float kCell = 8;  // m

    const std::vector<ew::Vec3>& line_;
    float reach_;
    float originX_ = 0;
    float originZ_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::uint32_t> start_;     // per cell, into segments_; one more at the end
    std::vector<std::uint32_t> segments_;  // end index of each segment, cell after cell
};

}  // namespace game

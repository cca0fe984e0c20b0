#pragma once
// The waypoints of a path, in order: the listed points, in this object's local space, or, when
// the list is empty, the positions of this object's children in child order.
#include <vector>

#include "platform/core/Component.h"

namespace ew {

class Path : public Component {
  public:
    std::vector<Vec3> points;  // local space; empty: use the children

    std::size_t waypointCount() const;
    Vec3 waypoint(std::size_t index) const;  // world position
    // World positions of every waypoint, replacing what out held.
    void worldPoints(std::vector<Vec3>& out) const;
    // Sum of the segment lengths from the first waypoint to the last (closed: and back).
    float length(bool closed = false) const;
};

}  // namespace ew

/*
 * Waypoints are resolved to world space on each call, so a moved object or child shows up in the
 * next query.
 */
#include "platform/motion/Path.h"

namespace ew {

std::size_t Path::waypointCount() const {
    return points.empty() ? object().childCount() : points.size();
}

Vec3 Path::waypoint(std::size_t index) const {
    if (points.empty())
        return object().child(index).transform().position();
    return transform().transformPoint(points[index]);
}

void Path::worldPoints(std::vector<Vec3>& out) const {
    out.clear();
    const std::size_t n = waypointCount();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(waypoint(i));
}

float Path::length(bool closed) const {
    const std::size_t n = waypointCount();
    float total = 0;
    for (std::size_t i = 1; i < n; ++i)
        total += distance(waypoint(i - 1), waypoint(i));
    // With two waypoints the closing leg counts the same segment again, so 5 units apart gives 10.
    if (closed && n > 1)
        total += distance(waypoint(n - 1), waypoint(0));
    return total;
}

}  // namespace ew

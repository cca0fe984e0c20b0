/*
 * Implements the longer Vec3 operations: stepping, projection, angles, reflection and damping.
 * They handle zero-length input through explicit checks or the zero vector that normalized()
 * returns.
 */
#include "platform/math/Vec.h"

#include <cmath>

namespace ew {

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 d = target - current;
    const float dist = d.length();
    // The zero test matters when maxDelta is negative, since the division below would otherwise be
    // by zero.
    if (dist <= maxDelta || dist == 0.0f) {
        return target;
    }
    return current + d * (maxDelta / dist);
}

Vec3 project(Vec3 v, Vec3 normal) {
    const float n2 = normal.lengthSquared();
    // Compares squared lengths, so the cutoff matches a normal shorter than 1e-5.
    if (n2 < mathf::kEpsilon * mathf::kEpsilon) {
        return Vec3::zero();
    }
    return normal * (dot(v, normal) / n2);
}

Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) {
    return v - project(v, planeNormal);
}

float angle(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    if (a == Vec3::zero() || b == Vec3::zero()) {
        return 0.0f;
    }
    // atan2 of |cross| and dot stays accurate near 0 and 180 degrees.
    return std::atan2(cross(a, b).length(), dot(a, b)) * mathf::kRad2Deg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    // The axis supplies only the sign, so its length does not matter; a cross product
    // perpendicular to it counts as positive.
    const float a = angle(from, to);
    return dot(axis, cross(from, to)) < 0.0f ? -a : a;
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
    const float len2 = v.lengthSquared();
    if (len2 <= maxLength * maxLength) {
        return v;
    }
    return v * (maxLength / std::sqrt(len2));
}

// The normal must have unit length: (1, -1, 0) against (0, 1, 0) gives (1, 1, 0), while a longer
// normal would overshoot.
Vec3 reflect(Vec3 v, Vec3 normal) {
    return v - 2.0f * dot(v, normal) * normal;
}

// Each axis is damped separately, so maxSpeed limits every component rather than the length of the
// combined motion.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    return {mathf::smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            mathf::smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            mathf::smoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

}  // namespace ew

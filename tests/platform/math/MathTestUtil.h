/*
 * Gives the math tests printable values, tolerance checks and repeatable random input. The
 * comparison helpers return a gtest AssertionResult, so a test wraps them in EXPECT_TRUE or
 * ASSERT_TRUE and a failure message carries the values, printed through the stream operators where
 * whole vectors or quaternions are shown. Lcg keeps one running state, so the numbers a sweep sees
 * depend on the seed and on the order of the draws.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace ew {

// The stream operators sit in ew itself so that argument-dependent lookup finds them from inside
// gtest.
inline std::ostream& operator<<(std::ostream& os, Vec2 v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quat q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace ew

namespace ew::test {

inline ::testing::AssertionResult near(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    const Vec3 d = actual - expected;
    // The bound is inclusive and applies to each component, not to the distance; a NaN component
    // fails the comparison and so fails the check.
    if (std::fabs(d.x) <= eps && std::fabs(d.y) <= eps && std::fabs(d.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual << " is not within " << eps << " of " << expected;
}

inline ::testing::AssertionResult near(Vec2 actual, Vec2 expected, float eps = 1e-3f) {
    if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual << " is not within " << eps << " of " << expected;
}

// Same rotation: q and -q both count.
inline ::testing::AssertionResult sameRotation(Quat actual, Quat expected, float eps = 1e-4f) {
    if (approxEqual(actual, expected, eps)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not the rotation " << expected;
}

inline ::testing::AssertionResult nearMat(const Mat4& actual, const Mat4& expected,
                                          float eps = 1e-4f) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i] - expected.m[i]) > eps) {
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual.m[i] << ", expected " << expected.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Deterministic pseudo-random values for sweep tests.
class Lcg {
  public:
    explicit Lcg(unsigned seed) : state_(seed) {}
    float uniform(float lo, float hi) {
        state_ = state_ * 1664525u + 1013904223u;
        // With a 32-bit unsigned, dropping the low 8 bits leaves 24, which a float holds exactly;
        // a shifted state of 2^23 gives one half, so uniform(-180, 180) yields 0.
        return lo + (hi - lo) * static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    Quat rotation() {
        return Quat::euler(uniform(-180, 180), uniform(-180, 180), uniform(-180, 180));
    }

  private:
    unsigned state_;
};

}  // namespace ew::test

/*
 * A ray whose at(d) advances d times the unnormalised direction from origin.
 */
#pragma once

#include "platform/math/Vec.h"

namespace ew {

struct Ray {
    Vec3 origin;
    Vec3 direction;

    constexpr Vec3 at(float d) const { return origin + direction * d; }
};

}  // namespace ew

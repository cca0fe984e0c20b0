#pragma once
// Internal to the OpenGL backend: what every pass of a frame reads about the view.
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/render/Frustum.h"

namespace ew::gl {

struct FrameLight {
    Vec3 direction{0.35f, -0.8f, 0.48f};
    Color color{1, 0.96f, 0.88f, 1};
    Color ambientSky{0.52f, 0.58f, 0.68f, 1};
    Color ambientGround{0.30f, 0.27f, 0.24f, 1};
    float shadowStrength = 0.55f;
};

struct FrameView {
    Mat4 viewProj;
    Frustum frustum;
    Vec3 camPos;
    Quat camRot;
    Vec2 viewport;  // pixels
    FrameLight light;
};

}  // namespace ew::gl

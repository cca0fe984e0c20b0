/*
 * Checks the conversions between pixels, world points, rays and matrices by playing them against
 * each other. Most tests loop over the four fixture cameras, so perspective and orthographic
 * projection meet the same expectations. A typical test draws a pixel and a depth, turns them into
 * a world point with screenToWorldPoint, and then recovers them by another route: the inverse
 * conversion, the view and projection matrices, or a ray. Fixed cases pin down signs, edges and
 * degenerate input, which a round trip alone could not.
 */
#include "platform/math/CameraMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"

namespace ew {
namespace {

using test::near;

// A 16:9 screen whose centre is pixel (640, 360).
constexpr Vec2 kScreen{1280, 720};

struct NamedCamera {
    const char* name;
    CameraProjection cam;
};

// Fields not set here, such as the clip distances, keep the defaults of CameraProjection.
CameraProjection perspective(Vec3 pos, Quat rot, float fov = 60) {
    CameraProjection c;
    c.position = pos;
    c.rotation = rot;
    c.fovYDeg = fov;
    return c;
}

// Builds on perspective(), so fovYDeg still holds 60 here even though the camera is orthographic.
CameraProjection orthographic(Vec3 pos, Quat rot, float size) {
    CameraProjection c = perspective(pos, rot);
    c.orthographic = true;
    c.orthoSize = size;
    return c;
}

class CameraMathTest : public ::testing::Test {
  protected:
    // A default camera, a top-down one looking straight down, a tilted and rolled one, an
    // orthographic one.
    NamedCamera cameras_[4] = {
        {"default", perspective({0, 0, 0}, Quat::identity())},
        {"top-down", perspective({5, 30, -2}, Quat::euler(90, 0, 0), 45)},
        {"tilted", perspective({-3, 4, 12}, Quat::euler(25, 140, 12), 70)},
        {"ortho", orthographic({1, 2, 3}, Quat::euler(30, 45, 0), 6)},
    };

    // Takes a world point into camera space by undoing the translation first and the rotation
    // second. The conjugate equals the inverse only for a unit quaternion, so the camera rotation
    // must be normalised.
    static Vec3 local(const CameraProjection& cam, Vec3 world) {
        return cam.rotation.conjugate() * (world - cam.position);
    }
};

TEST_F(CameraMathTest, CentrePixelLiesOnTheForwardAxis) {
    for (const NamedCamera& c : cameras_) {
        for (float depth : {0.3f, 1.0f, 10.0f, 250.0f}) {
            const Vec3 p = screenToWorldPoint(c.cam, kScreen * 0.5f, kScreen, depth);
            // Depth is measured along the forward axis, not along the line of sight; on this axis
            // the two agree.
            const Vec3 expected = c.cam.position + c.cam.rotation * Vec3::forward() * depth;
            EXPECT_TRUE(near(p, expected, 1e-3f)) << c.name << " depth " << depth;
        }
    }
}

TEST_F(CameraMathTest, EdgesMapToTheMatchingSideOfTheCamera) {
    const float depth = 10;
    struct Case {
        Vec2 px;
        // Pixel y grows downwards while camera y grows upwards, so the top edge at pixel y 0
        // expects sy = 1.
        float sx, sy;  // expected sign of camera-local x and y, 0 for on the axis
    } cases[] = {
        {{0, 360}, -1, 0}, {{1280, 360}, 1, 0},  {{640, 0}, 0, 1},     {{640, 720}, 0, -1},
        {{0, 0}, -1, 1},   {{1280, 720}, 1, -1}, {{100, 650}, -1, -1}, {{1200, 20}, 1, 1},
    };
    for (const NamedCamera& c : cameras_) {
        for (const Case& k : cases) {
            const Vec3 l = local(c.cam, screenToWorldPoint(c.cam, k.px, kScreen, depth));
            EXPECT_NEAR(l.z, depth, 1e-3f) << c.name;
            // Runs the same sign check on x and y, pairing each coordinate with its expected sign.
            for (auto [v, s] : {std::pair{l.x, k.sx}, std::pair{l.y, k.sy}}) {
                if (s == 0) {
                    EXPECT_NEAR(v, 0, 1e-3f) << c.name << " px " << k.px;
                } else {
                    // Multiplying by the sign makes a correct side positive. For the default
                    // camera, pixel (1200, 20) at depth 10 gives y = 340/360 * 5.77, about 5.45,
                    // well past the 0.1 margin.
                    EXPECT_GT(v * s, 0.1f) << c.name << " px " << k.px;
                }
            }
        }
    }
}

TEST_F(CameraMathTest, EdgePixelsSpanTheFieldOfView) {
    const CameraProjection cam = perspective({0, 0, 0}, Quat::identity(), 90);
    // 90 degrees vertical: at depth 10 the top edge is 10 up; 16:9 makes the right edge 17.78.
    EXPECT_TRUE(near(screenToWorldPoint(cam, {640, 0}, kScreen, 10), {0, 10, 10}, 1e-3f));
    EXPECT_TRUE(
        near(screenToWorldPoint(cam, {1280, 720}, kScreen, 10), {10 * 16.0f / 9, -10, 10}, 1e-3f));
    // The orthographic size is half the visible height: size 5 puts the top edge 5 up and the left
    // edge 5 * 16/9, about 8.89, to the side, whatever the depth.
    const CameraProjection flat = orthographic({0, 0, 0}, Quat::identity(), 5);
    EXPECT_TRUE(near(screenToWorldPoint(flat, {0, 0}, kScreen, 3), {-5 * 16.0f / 9, 5, 3}, 1e-3f));
}

TEST_F(CameraMathTest, ScreenAndWorldPointsRoundTrip) {
    test::Lcg rng(17);
    for (const NamedCamera& c : cameras_) {
        for (int i = 0; i < 100; ++i) {
            const Vec2 px{rng.uniform(0, kScreen.x), rng.uniform(0, kScreen.y)};
            const float depth = rng.uniform(0.5f, 200);
            const Vec3 world = screenToWorldPoint(c.cam, px, kScreen, depth);
            const Vec3 back = worldToScreenPoint(c.cam, world, kScreen);
            ASSERT_TRUE(near(Vec2{back.x, back.y}, px, 2e-2f)) << c.name;
            // The tolerance grows with depth, from 0.0005 at depth 0.5 to 0.2 at depth 200,
            // because float error grows with the size of the coordinates.
            ASSERT_NEAR(back.z, depth, 1e-3f * depth) << c.name;
        }
    }
}

TEST_F(CameraMathTest, MatricesAgreeWithTheDirectConversions) {
    test::Lcg rng(23);
    for (const NamedCamera& c : cameras_) {
        // The view matrix stands on the right so that it applies first: world to eye, then eye to
        // clip.
        const Mat4 viewProj = projectionMatrix(c.cam, kScreen.x / kScreen.y) * viewMatrix(c.cam);
        const Mat4 view = viewMatrix(c.cam);
        for (int i = 0; i < 100; ++i) {
            const Vec2 px{rng.uniform(0, kScreen.x), rng.uniform(0, kScreen.y)};
            // Depths start at the near clip so that the range checks on ndc.z can hold; the upper
            // limit of 300 likewise has to stay within the far clip.
            const float depth = rng.uniform(c.cam.nearClip, 300);
            const Vec3 world = screenToWorldPoint(c.cam, px, kScreen, depth);
            const Vec3 ndc = viewProj.transformPoint(world);
            // Maps -1..1 to pixels and flips y: ndc (0, 0) becomes (640, 360), and ndc y = 1
            // becomes pixel row 0.
            const Vec2 fromMatrix{(ndc.x + 1) * 0.5f * kScreen.x, (1 - ndc.y) * 0.5f * kScreen.y};
            ASSERT_TRUE(near(fromMatrix, px, 5e-2f)) << c.name;
            ASSERT_GE(ndc.z, -1.0001f) << c.name;  // inside the clip depth range
            ASSERT_LE(ndc.z, 1.0001f) << c.name;
            // Eye space looks along -Z, so the negated z is the depth.
            ASSERT_NEAR(-view.transformPoint(world).z, depth, 1e-3f * depth) << c.name;
        }
    }
}

TEST_F(CameraMathTest, RaysStartOnTheNearPlaneThroughThePixel) {
    test::Lcg rng(31);
    for (const NamedCamera& c : cameras_) {
        const Vec3 forward = c.cam.rotation * Vec3::forward();
        for (int i = 0; i < 50; ++i) {
            const Vec2 px{rng.uniform(0, kScreen.x), rng.uniform(0, kScreen.y)};
            const Ray ray = screenPointToRay(c.cam, px, kScreen);
            ASSERT_NEAR(ray.direction.length(), 1, 1e-5f) << c.name;
            // Projecting onto forward measures the distance to the near plane; off-centre
            // perspective origins lie farther than nearClip from the camera itself.
            ASSERT_NEAR(dot(ray.origin - c.cam.position, forward), c.cam.nearClip, 1e-4f);
            // The point 40 units deep under the same pixel lies on the ray.
            const Vec3 deep = screenToWorldPoint(c.cam, px, kScreen, 40);
            const Vec3 toDeep = deep - ray.origin;
            // The direction has unit length, so the distance to the deep point is also the ray
            // parameter that reaches it.
            ASSERT_TRUE(near(ray.at(toDeep.length()), deep, 2e-3f)) << c.name;
            // Orthographic rays are parallel, so each one runs along forward whatever its pixel.
            if (c.cam.orthographic) {
                ASSERT_TRUE(near(ray.direction, forward, 1e-5f));
            }
        }
    }
}

TEST_F(CameraMathTest, DegenerateInputsStayFinite) {
    const CameraProjection cam = cameras_[2].cam;
    CameraProjection zeroFov = cam;
    zeroFov.fovYDeg = 0;
    CameraProjection zeroOrtho = cameras_[3].cam;
    zeroOrtho.orthoSize = 0;
    const CameraProjection all[] = {cam, zeroFov, zeroOrtho};
    for (const CameraProjection& c : all) {
        EXPECT_TRUE(isFinite(screenToWorldPoint(c, {10, 10}, {0, 0}, 10)));
        EXPECT_TRUE(isFinite(screenToWorldPoint(c, {10, 10}, kScreen, 0)));
        // The camera's own position has depth 0, where a perspective divide would have a zero
        // divisor.
        EXPECT_TRUE(isFinite(worldToScreenPoint(c, c.position, kScreen)));
        EXPECT_TRUE(isFinite(worldToScreenPoint(c, c.position + Vec3{1, 0, 0}, {0, 0})));
        const Ray r = screenPointToRay(c, {0, 0}, {0, 0});
        EXPECT_TRUE(isFinite(r.origin));
        EXPECT_TRUE(isFinite(r.direction));
        // Looping over the member m keeps the temporary matrix alive for the whole loop. The
        // aspect ratio of 0 stands for a screen without width.
        for (float v : projectionMatrix(c, 0).m) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
    // A zero screen has no pixels to tell apart: everything maps to the centre.
    EXPECT_TRUE(near(screenToWorldPoint(cam, {10, 10}, {0, 0}, 10),
                     cam.position + cam.rotation * Vec3::forward() * 10, 1e-3f));
}

TEST_F(CameraMathTest, PointsBehindTheCameraReportNegativeDepth) {
    const CameraProjection cam = cameras_[0].cam;
    // The sign of z tells callers whether a point lies behind the camera; x and y alone do not
    // show it.
    EXPECT_LT(worldToScreenPoint(cam, {0, 0, -5}, kScreen).z, 0);
    EXPECT_NEAR(worldToScreenPoint(cam, {0, 0, 5}, kScreen).z, 5, 1e-5f);
}

}  // namespace
}  // namespace ew

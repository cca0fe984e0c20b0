/*
 * Checks how the main camera is chosen and cached, how cameras map between pixels and the world,
 * and which way a light points. The screen size behind the mapping is static on Camera, so a test
 * that changes it relies on the fixture to put it back. Pixel y grows downwards from the top edge,
 * and the z of a screen point is depth along the view.
 */
#include <cmath>

#include "RenderFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace ew::test {
namespace {

class CameraTest : public RenderTest {
  protected:
    Camera& camera(const char* name, float depth, bool tagged = true) {
        Object& o = make(name);
        if (tagged)
            o.setTag("MainCamera");
        auto& c = o.addComponent<Camera>();
        c.depth = depth;
        return c;
    }
};

TEST_F(CameraTest, MainIsTheTaggedActiveCameraWithTheHighestDepth) {
    EXPECT_EQ(Camera::main(), nullptr) << "no camera at all";
    camera("untagged", 5, false);
    EXPECT_EQ(Camera::main(), nullptr) << "only tagged cameras count";
    Camera& low = camera("low", -1);
    Camera& high = camera("high", 2);
    EXPECT_EQ(Camera::main(), &high);
    high.setEnabled(false);
    EXPECT_EQ(Camera::main(), &low) << "a disabled camera is passed over";
    high.setEnabled(true);
    // By now low is the cached camera, so enabling high again would not be enough: switching low's
    // object off is what makes the lookup run again.
    low.object().setActive(false);
    EXPECT_EQ(Camera::main(), &high);
}

TEST_F(CameraTest, MainIsCachedUntilTheCachedCameraGoesAway) {
    Camera& first = camera("first", 0);
    EXPECT_EQ(Camera::main(), &first);
    Camera& higher = camera("higher", 10);
    EXPECT_EQ(Camera::main(), &first) << "a new camera does not replace a live cached one";
    first.object().setActive(false);
    EXPECT_EQ(Camera::main(), &higher);
    // Coming back does not win the place back, as higher is now the live cached camera.
    first.object().setActive(true);
    EXPECT_EQ(Camera::main(), &higher);
    engine.destroy(higher.object());
    step();
    EXPECT_EQ(Camera::main(), &first) << "a destroyed camera is looked up again";
}

TEST_F(CameraTest, ScreenPointsAndRays) {
    Camera& cam = camera("cam", 0);
    cam.fieldOfView = 90;
    cam.transform().setPosition({1, 2, 3});
    cam.transform().setRotation(Quat::euler(0, 90, 0));  // looking along +X
    const Vec3 fwd{1, 0, 0};

    const Ray centre = cam.screenPointToRay({640, 360});
    EXPECT_TRUE(near(centre.direction, fwd));
    // Rays start on the near plane, not at the camera's own position.
    EXPECT_TRUE(near(centre.origin, Vec3{1, 2, 3} + fwd * cam.nearClip));
    EXPECT_TRUE(near(cam.screenToWorldPoint({640, 360}, 10), {11, 2, 3}));

    // The top edge is 45 degrees up at 90 degrees of vertical view.
    const Ray top = cam.screenPointToRay({640, 0});
    EXPECT_NEAR(top.direction.y, std::sqrt(0.5f), 1e-4f);
    // At depth 10 the half height is 10 * tan(45) = 10, so the top edge lies at y = 2 + 10 = 12.
    EXPECT_TRUE(near(cam.screenToWorldPoint({640, 0}, 10), {11, 12, 3}));
    // The right edge at 16:9.
    const Vec3 right = cam.screenToWorldPoint({1280, 360}, 10);
    // The half width is the half height times the aspect: 10 * 16 / 9 = 17.78, which puts z at 3 -
    // 17.78 = -14.78.
    EXPECT_NEAR(right.z, 3 - 10 * 16.0f / 9.0f, 1e-3f) << "right of +X is -Z";

    // The inverse of the top edge case. The z that comes back is 10, the depth along +X, not the
    // straight distance of about 14.14.
    const Vec3 back = cam.worldToScreenPoint({11, 12, 3});
    EXPECT_TRUE(near(back, {640, 0, 10}, 1e-2f));
}

TEST_F(CameraTest, ScreenSizeIsWhatTheCamerasAreTold) {
    Camera& cam = camera("cam", 0);
    EXPECT_EQ(Camera::screenSize(), (Vec2{1280, 720}));
    Camera::setScreenSize({640, 480});
    EXPECT_TRUE(near(cam.screenPointToRay({320, 240}).direction, {0, 0, 1}));
    EXPECT_NEAR(cam.aspect(), 640.0f / 480.0f, 1e-6f);
    // One zero side rejects the whole size, so the height of 100 is not taken either.
    Camera::setScreenSize({0, 100});
    EXPECT_EQ(Camera::screenSize(), (Vec2{640, 480})) << "an empty size is ignored";
}

TEST_F(CameraTest, ProjectionCarriesTheFields) {
    Camera& cam = camera("cam", 0);
    cam.nearClip = 0.5f;
    cam.farClip = 50;
    cam.orthographic = true;
    cam.orthographicSize = 8;
    cam.transform().setPosition({0, 5, 0});
    const CameraProjection p = cam.projection();
    EXPECT_EQ(p.nearClip, 0.5f);
    EXPECT_EQ(p.farClip, 50.0f);
    EXPECT_TRUE(p.orthographic);
    EXPECT_EQ(p.orthoSize, 8.0f);
    EXPECT_TRUE(near(p.position, {0, 5, 0}));
    // Orthographic rays are parallel to the view.
    EXPECT_TRUE(near(cam.screenPointToRay({0, 0}).direction, {0, 0, 1}));
}

TEST_F(CameraTest, LightShinesAlongItsForwardAxis) {
    Object& o = make("sun");
    auto& light = o.addComponent<Light>();
    o.transform().setEulerAngles({90, 0, 0});  // pitched straight down
    EXPECT_TRUE(near(light.direction(), {0, -1, 0}));
}

}  // namespace
}  // namespace ew::test

#pragma once
// A camera at its object's transform, looking along the object's +Z.
//
// Camera::main() is the active, enabled camera on an object tagged "MainCamera" with the
// highest depth; it is cached and looked up again only once the cached one is gone, disabled
// or inactive. Screen conversions use the screen size the cameras are told (setScreenSize,
// 1280x720 until told otherwise), in the same pixels as pointer positions: top-left origin,
// y down.
#include "platform/core/Component.h"
#include "platform/math/CameraMath.h"
#include "platform/math/Color.h"
#include "platform/math/Ray.h"

namespace ew {

class Camera : public Component {
  public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    ~Camera() override;

    float fieldOfView = 60;  // degrees, vertical
    float nearClip = 0.3f;   // world units
    float farClip = 1000;    // world units
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    float depth = 0;             // the highest depth wins Camera::main()
    Color clearColor{0.49f, 0.68f, 0.86f, 1};
    // Distance fog towards fogColor between fogStart and fogEnd (world units from the eye).
    bool fog = true;
    Color fogColor{0.62f, 0.76f, 0.88f, 1};
    float fogStart = 60;
    float fogEnd = 260;

    static Camera* main();
    static void setScreenSize(Vec2 pixels);
    static Vec2 screenSize();

    CameraProjection projection() const;
    float aspect() const;  // of the screen size
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;

    Vec3 screenToWorldPoint(Vec2 screenPx, float depthAlongView) const;
    Ray screenPointToRay(Vec2 screenPx) const;
    Vec3 worldToScreenPoint(Vec3 world) const;

    void onEnable() override;
    void onDisable() override;

  private:
    int slot_ = -1;
};

}  // namespace ew

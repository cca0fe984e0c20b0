#pragma once
// Keeps its object (a camera) behind a target object and above it, looking at it. The turn
// about the vertical and the height follow the target with damping; the distance behind is
// kept exactly. Runs in lateUpdate, after whatever moved the target in the frame.
//
// Without a target (never set, cleared, or destroyed) the camera stays where it is.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew {

class FollowCamera : public Component {
  public:
    float distance = 10.0f;        // units behind the target, measured flat
    float height = 5.0f;           // units above the target's origin
    float lookAtHeight = 0;        // units above the target's origin that the camera looks at
    float rotationDamping = 3.0f;  // 1/s; larger follows the target's turns faster; 0 snaps
    float heightDamping = 2.0f;    // 1/s; 0 snaps
    bool cutToNewTarget = false;   // a new target is cut to at once instead of swung round to

    void setTarget(Object* target);
    Object* target() const { return target_.get(); }

    // Jumps to the resting pose behind the target at once (a cut).
    void snap();

    void lateUpdate() override;

  private:
    void place(float yawDeg, float y);

    Ref<Object> target_;
    float yaw_ = 0;  // degrees about up, of the direction from the camera to the target
    bool hasYaw_ = false;
};

}  // namespace ew

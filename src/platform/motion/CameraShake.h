#pragma once
// A short, decaying positional jitter of its object, for hits. The offsets come from a seeded
// generator, so a run repeats exactly. The jitter works on the local position and puts back the
// one it started from when it ends (or when the component is disabled), so put this on an object
// nothing else moves meanwhile, such as a child of a following camera.
#include <cstdint>

#include "platform/core/Component.h"

namespace ew {

class CameraShake : public Component {
  public:
    float shakeDuration = 0.25f;  // s of game time
    float shakeAmount = 0.2f;     // units: the largest offset, at the start; falls to 0 at the end
    std::uint32_t seed = 12345;

    // Starts a shake; during one, starts it over from full strength.
    void shake();
    bool isShaking() const { return remaining_ > 0; }

    void lateUpdate() override;
    void onDisable() override;

  private:
    float random();  // [-1, 1)
    void stop();

    Vec3 origin_{};
    float remaining_ = 0;
    std::uint32_t state_ = 0;  // 0 until the first shake seeds it
};

}  // namespace ew

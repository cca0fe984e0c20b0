/*
 * Estimates vertical speed from the change in height between frames and eases the body's pitch
 * towards an angle proportional to it.
 */
#include "scenes/DiveSwoop.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"

namespace game {

void DiveSwoop::lateUpdate() {
    const float y = transform().position().y;
    const float dt = time().deltaTime();
    ew::Object* b = body.get();
    // The height is still recorded here, so the next usable frame does not measure a jump across
    // several frames.
    if (b == nullptr || dt <= 0) {
        lastY_ = y;
        hasLast_ = true;
        return;
    }
    const float rise = hasLast_ ? (y - lastY_) / dt : 0;
    lastY_ = y;
    hasLast_ = true;
    // Positive pitch about x points the nose down.
    const float wanted = ew::mathf::clamp(-rise * degreesPerMetrePerSecond, -maxUp, maxDown);
    // Falling at 5 m/s asks for 16 degrees; 20 m/s would ask for 64 and is held at 35. The
    // exponential keeps the easing independent of frame rate.
    pitch_ += (wanted - pitch_) * (1.0f - std::exp(-response * dt));
    b->transform().setLocalRotation(ew::Quat::euler(pitch_, 0, 0));
}

}  // namespace game

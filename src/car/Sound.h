#pragma once
// The engine sound follows the engine speed in pitch and the throttle and speed in volume; a
// turbocharger's whistle follows its own speed.
#include <cstdint>

namespace game {

class CarController;

struct Sound {
    float oldPitch = 0;
    float targetPitch = 0;
    float targetVolume = 0;
    std::uint32_t seed = 0x2545F491u;  // of the pitch's small random wobble

    void Main(CarController& controller);

  private:
    float wobble();  // -0.1..0.1
};

}  // namespace game

#pragma once
// The driver's inputs: steering and throttle, as the touch controls, the keys and the bot set
// them.
namespace game {

class CarController;

struct Inputs {
    float xAxis = 0;      // steering, -1 left .. 1 right
    float yAxis = 0;      // throttle, -1 reverse .. 1 forward
    float direction = 0;  // sign of yAxis: 1, 0 or -1

    // Clamps the axes, sets direction, and clears the controller's brake for this step.
    void Main(CarController& controller);
};

}  // namespace game

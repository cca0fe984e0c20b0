#pragma once
#include <cstdint>

namespace ew {

// Frame clock of one engine. Game time is scaled by timeScale; real (unscaled) time is not.
// Inside a physics step deltaTime() is the step length, as components expect there.
struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;  // s of game time per physics step

    float timeScale = 1.0f;
    float frameDeltaTime = 0;     // s, scaled, of the current frame
    float unscaledDeltaTime = 0;  // s
    double gameTime = 0;          // s, scaled, since the engine started
    double unscaledTime = 0;      // s
    double fixedTime = 0;         // s of game time covered by physics steps
    std::uint64_t frameCount = 0;
    std::uint64_t physicsStepCount = 0;
    bool inPhysicsStep = false;

    float deltaTime() const { return inPhysicsStep ? kFixedDeltaTime : frameDeltaTime; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
};

}  // namespace ew

#pragma once
// The autoplay bot of the driving scene. It reads the scene (the car, the level's waypoints)
// but drives only as a player's fingers do, holding the pedals and steering buttons through the
// same ControlFeeder as the level bot: forward, reverse (which brakes while rolling forward),
// left and right. It follows a
// smooth line through the waypoints, which the levels lay past the crates and over the fuel
// pickups, and eases off before bends.
//
// The outcome is the game's own: the level-complete screen, the crash fade, or the scene
// starting again when the tank ran dry.
#include <memory>
#include <string>

namespace ew {
class Engine;
}

namespace app {

struct CarAutoplaySummary {
    int level = 0;
    std::string outcome = "none";  // "complete", "crashed", "out of fuel" or "none"
    long frames = 0;
    double seconds = 0;  // game time driven
    float fuel = 0;      // gauge left, 0..1
    float topSpeed = 0;  // m/s reached
    // One line of JSON, without the line end.
    std::string toJson() const;
};

struct CarAutoplaySettings {
    bool act = true;             // false: watch only, the car gets no input
    double timeLimit = 300;      // s of game time
    double settleSeconds = 0.5;  // s of game time after an outcome shows
};

class CarAutoplay {
  public:
    explicit CarAutoplay(int level, CarAutoplaySettings settings = {});
    ~CarAutoplay();
    CarAutoplay(const CarAutoplay&) = delete;
    CarAutoplay& operator=(const CarAutoplay&) = delete;

    void beforeFrame(ew::Engine& engine);
    bool finished() const { return finished_; }
    CarAutoplaySummary summary() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
    bool finished_ = false;
};

// Drives one level in an engine with the game's systems and scenes: selects it as the level
// selection does, loads "Gameplay" and runs frames of `dt` until the bot is done.
CarAutoplaySummary driveLevel(ew::Engine& engine, int level,
                              const CarAutoplaySettings& settings = {}, float dt = 1.0f / 60.0f);

}  // namespace app

#pragma once
// The autoplay bot of the level scene. It reads the scene (LevelView: the dragons, the enemies,
// the level's ground route) but acts only as a player's hands do: each frame its planner
// (AutoplayPlanner) fills one DragonControl, and the feeder (ControlFeeder) turns that into
// fingers on the screen (taps and drags on the ground area, the joystick) and clicks at the
// centres of the buttons. The run loop calls beforeFrame() before every frame, as it does for
// scripted input.
//
// The outcome is the game's own: the outcome watcher's verdict and its result screen. The bot
// stops a little while after the result screen shows, so that everything is saved, or at its
// time limit.
#include <memory>
#include <string>

namespace ew {
class Engine;
}

namespace app {

enum class Outcome { None, Complete, Failed };
const char* outcomeName(Outcome outcome);

struct AutoplaySummary {
    std::string scene;
    int level = 0;
    Outcome outcome = Outcome::None;
    long frames = 0;
    double seconds = 0;  // game time played
    int coins = 0;       // collected in the level
    int xp = 0;          // experience gained in the level
    int health = 0;      // of the dragon of the part being played
    // One line of JSON, without the line end.
    std::string toJson() const;
};

struct AutoplaySettings {
    bool act = true;             // false: watch only, the dragon gets no input at all
    double timeLimit = 600;      // s of real time; then the outcome is whatever the game says
    double settleSeconds = 2.0;  // s of real time after the result screen shows
};

class Autoplay {
  public:
    explicit Autoplay(int level, AutoplaySettings settings = {});
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Called before each frame: watches the scene, plans and feeds this frame's input.
    void beforeFrame(ew::Engine& engine);
    bool finished() const { return finished_; }
    AutoplaySummary summary() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
    bool finished_ = false;
};

// Plays one level in an engine that has the game's systems and scenes: picks it as the main
// menu does, loads the level scene and runs frames of `dt` until the bot is done. Returns the
// bot's summary. For benchmarks, soak runs and tests.
AutoplaySummary playLevel(ew::Engine& engine, int level, const AutoplaySettings& settings = {},
                          float dt = 1.0f / 60.0f);

}  // namespace app

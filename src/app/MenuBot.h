#pragma once
// The bot of the whole game: from the start-up scene it answers the consent prompt, closes the
// menu's notices, plays the tutorial on its first visit, then picks the highest unlocked level,
// plays it with the level bot, comes back through the result screen and goes on until all five
// levels are complete. It presses the menus' own buttons, as a player would: a click is a press
// and release of a finger at the centre of the element on screen.
//
// One JSON line per level played (the level bot's summary) goes to `out` (none when null), then
// a last line for the whole run. A soak gives a number of levels instead: the bot then plays on
// past the fifth, going round the levels, until it has played that many.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Autoplay.h"

namespace ew {
class Engine;
}

namespace app {

struct GameRunSummary {
    int levelsPlayed = 0;
    int levelsComplete = 0;  // distinct levels completed
    int unlockedLevels = 0;
    bool tutorialPlayed = false;
    long frames = 0;
    double seconds = 0;     // game time of the whole run
    bool finished = false;  // every level complete
    std::string toJson() const;
};

class MenuBot {
  public:
    static constexpr int kLevels = 5;
    static constexpr double kTimeLimit = 3600;  // s of unscaled game time per five levels

    explicit MenuBot(std::FILE* out = stdout, int levelsToPlay = 0);
    ~MenuBot();
    MenuBot(const MenuBot&) = delete;
    MenuBot& operator=(const MenuBot&) = delete;

    // Called before each frame, as the level bot is.
    void beforeFrame(ew::Engine& engine);
    bool finished() const { return finished_; }
    const GameRunSummary& summary() const { return summary_; }

  private:
    bool click(ew::Engine& engine, const char* name);
    bool shown(ew::Engine& engine, const char* name) const;
    void inMenu(ew::Engine& engine);
    void inTutorial(ew::Engine& engine);
    void inLevel(ew::Engine& engine);
    void finish(ew::Engine& engine);

    std::FILE* out_;
    int levelsToPlay_;  // 0: until all five are complete
    double timeLimit_;
    GameRunSummary summary_;
    std::unique_ptr<Autoplay> level_;
    int levelPlaying_ = 0;
    bool levelReported_ = false;
    bool completed_[kLevels] = {};
    std::uint64_t sceneLoads_ = 0;
    double nextAction_ = 0;  // unscaled time before which the bot waits
    double lastTutorialStep_ = -1;
    int tutorialTask_ = -1;
    bool finished_ = false;
};

}  // namespace app

#pragma once
// The autoplay bot's decisions: from what it sees of the level (a LevelView), each frame's
// DragonControl. In flight it arms the dive over an enemy, shoots fireballs at what shows ahead
// and breathes fire on what is in reach; on the ground it walks the route to the gem, fights
// what comes close, fetches dropped coins and goes round what blocks the way.
#include <cstddef>
#include <vector>

#include "app/ControlFeeder.h"
#include "platform/math/Vec.h"

namespace app {

struct LevelView;

class AutoplayPlanner {
  public:
    // `feeder` answers where the ground area takes taps; the planner presses nothing itself.
    AutoplayPlanner(const LevelView& view, const ControlFeeder& feeder);

    // This frame's control for the part `part` (0 flight, 1 ground) at game time `now` of the
    // run.
    DragonControl plan(int part, double now);

  private:
    // What the planner keeps of each of the view's enemies.
    struct EnemyPlan {
        double engagedSince = -1;
        bool passedBy = false;
        int misses = 0;           // attacks in a row that took nothing off
        int healthAtAttack = -1;  // at the last attack
    };

    DragonControl planFlight(double now);
    DragonControl planGround(double now);
    int pickGroundTarget(ew::Vec3 pos, float reach, double now);
    DragonControl fight(std::size_t enemy, ew::Vec3 pos, ew::Vec3 forward, double now);
    DragonControl walkRoute(ew::Vec3 pos, ew::Vec3 forward, double now);
    ew::Vec3 roundFallen(ew::Vec3 pos, ew::Vec3 goal) const;

    const LevelView& view_;
    const ControlFeeder& feeder_;
    std::vector<EnemyPlan> plans_;

    std::size_t waypoint_ = 0;
    double lastFireClick_ = -10;
    double lastDiveClick_ = -10;
    bool breathing_ = false;
    int target_ = -1;  // ground enemy being fought
    int coinTarget_ = -1;
    ew::Vec3 progressPos_;
    double progressAt_ = 0;
    bool pushing_ = false;  // the last plan walked forward
    int pushedFrames_ = 0;  // of the frames in the progress window
    int windowFrames_ = 0;
    bool blocked_ = false;
    double escapeUntil_ = -1;
    float escapeSide_ = 1;
};

}  // namespace app

#pragma once
// Moves its object along a Path at a constant speed of game time, facing along the path.
//
// setPath() places the object on the first waypoint, facing the second, and starts moving; the
// waypoints' world positions are taken then. The follower keeps its own place on the path and
// sets the object's world position every frame update, so anything that should move relative
// to the path (a dive, a bobbing model) belongs on a child object.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/motion/Path.h"

namespace ew {

class PathFollower : public Component {
  public:
    float speed = 10.0f;  // units per second of game time
    float turnSpeed = 0;  // degrees per second towards the path's direction; 0 turns at once
    bool faceAlongPath = true;
    bool loop = false;                 // after the last waypoint go on to the first, for ever
    std::function<void()> onFinished;  // once, when the last waypoint of an open path is reached

    // Starts from the first waypoint. Null, or a path without waypoints, stops the follower.
    void setPath(const Path* path);
    const Path* path() const { return path_.get(); }

    // Stops in place for seconds of game time, then goes on by itself; 0 (or less) stops until
    // resume(). A new pause replaces a running one.
    void pause(float seconds);
    void resume();
    bool isPaused() const { return paused_; }

    bool isMoving() const;
    bool finished() const { return finished_; }
    float distanceTravelled() const { return travelled_; }  // since setPath, laps added up
    float pathLength() const { return lapLength_; }         // closed when looping
    float progress() const;                                 // 0..1 of the current lap
    int targetWaypoint() const { return target_; }          // -1 without a path

    void update() override;

  private:
    void face(const Vec3& direction, float dt);

    Ref<const Path> path_;
    std::vector<Vec3> points_;
    Vec3 position_{};
    int target_ = -1;
    float travelled_ = 0;
    float lapTravelled_ = 0;
    float lapLength_ = 0;
    float pauseLeft_ = 0;  // s; 0 while paused until resumed
    bool paused_ = false;
    bool finished_ = false;
};

}  // namespace ew

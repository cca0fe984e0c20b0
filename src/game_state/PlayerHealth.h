#pragma once
// What the level flow reads and carries over of a dragon's health. The dragon's stats answer
// it (combat/PlayerStats); the level flow sits below combat and does not name them.
namespace game {

class PlayerHealth {
  public:
    virtual ~PlayerHealth() = default;
    virtual int health() const = 0;
    virtual void setHealth(int health) = 0;
    // While the level's outcome stands (from the moment it is acted on until a revive) a
    // shielded dragon ignores hits.
    virtual bool shielded() const = 0;
    virtual void setShielded(bool on) = 0;
};

}  // namespace game

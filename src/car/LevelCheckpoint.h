#pragma once
// The goal of a driving level: the car entering it completes the level, once per play however
// many of the car's colliders pass through.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class GamePlay;

class LevelCheckpoint : public ew::Component {
  public:
    bool reached() const { return reached_; }

    void start() override;
    void onTriggerEnter(ew::Collider& other) override;

  private:
    ew::Ref<GamePlay> gamePlay_;
    bool reached_ = false;
};

}  // namespace game

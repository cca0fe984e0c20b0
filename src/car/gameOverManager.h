#pragma once
// On the car: hitting a crate ends the drive.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class GamePlay;

class gameOverManager : public ew::Component {
  public:
    void start() override;
    void onCollisionEnter(const ew::Collision& collision) override;

  private:
    ew::Ref<GamePlay> gamePlay_;
};

}  // namespace game

#pragma once
// The level controller of the driving scene: shows the picked level's car and layout, relays
// the touch buttons to the car, drains the fuel gauge by drive mode, and shows the
// level-complete screen at the goal or the fade when the fuel runs out or a crate is hit.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace game {

class CarController;

class GamePlay : public ew::Component {
  public:
    static constexpr float kDRate = 0.009f;  // per second in D mode
    static constexpr float kHRate = 0.019f;  // in H mode

    ew::Ref<ew::Object> Camera;  // carries the follow camera
    ew::Ref<ew::Object> Dtext, Htext;
    ew::Ref<ew::ui::Image> FuelImage;
    ew::Ref<CarController> Controller;  // found when the scene starts
    ew::Ref<ew::Object> LevelManager;   // children: the five level layouts
    ew::Ref<ew::Object> Vehicles;       // children: the five cars
    ew::Ref<ew::Object> LevelCompleteScreen;
    ew::Ref<ew::Object> fade;
    int buttonCount = 0;  // 0 D mode, 1 H mode

    void LevelComplete();
    void GameOver();
    void ForwardDown();
    void ReverseDown();
    void ForwardUp();
    void ReverseUp();
    void SteerLeftDown();
    void SteerRightDown();
    void SteerLeftUp();
    void SteerRightUp();
    void HighSpeed();
    void Restart();

    void start() override;
    void update() override;

  private:
    ew::Routine fadeWait();
};

}  // namespace game

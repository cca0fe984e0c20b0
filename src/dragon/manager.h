#pragma once
// The dragon test scene: show one of three dragons and follow it, switch their fire effects,
// reload the scene.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew {
class FollowCamera;
}

namespace game {

class manager : public ew::Component {
  public:
    std::vector<ew::Ref<ew::Object>> Dragons;     // three dragon models
    std::vector<ew::Ref<ew::Object>> FireBreath;  // their three fire effects
    bool isFireOn = true;
    ew::Ref<ew::FollowCamera> smoothFollow;

    // Bound to the test scene's buttons.
    void onClickDragon1();
    void onClickDragon2();
    void onClickDragon3();
    void toggleFireBreath();
    void restart();

  private:
    void show(std::size_t shown, std::size_t firstOff, std::size_t secondOff);
    void setActive(const std::vector<ew::Ref<ew::Object>>& list, std::size_t i, bool on);
};

}  // namespace game

#pragma once
// The driving level selection: five level buttons, a select button, and one marker per level
// that is hidden once that many levels are completed.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace game {

class LevelSelection : public ew::Component {
  public:
    std::vector<ew::Ref<ew::ui::Image>> LevelComplete;  // one per level
    int LevelSelected = 0;                              // 0 for none

    void Level1() { LevelSelected = 1; }
    void Level2() { LevelSelected = 2; }
    void Level3() { LevelSelected = 3; }
    void Level4() { LevelSelected = 4; }
    void Level5() { LevelSelected = 5; }
    void Select();
    void Back() {}

    void start() override;
};

}  // namespace game

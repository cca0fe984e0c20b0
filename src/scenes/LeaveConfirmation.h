#pragma once
// Asks before the level is left. The level display's Leave button opens the question; its yes
// leaves through LevelManager::LeaveGame, its no and the back key close it again. The level
// holds still while the question is open, and the question goes away by itself when the play
// reaches an outcome meanwhile.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class LeaveConfirmation : public ew::Component {
  public:
    static constexpr const char* kQuestion = "Leave the level?\nCoins collected so far are kept.";

    ew::Ref<ew::Object> panel;

    void Open();
    void Yes();
    void No();
    bool isOpen() const;

    void update() override;

  private:
    void close();

    float heldTimeScale_ = 1;
};

}  // namespace game

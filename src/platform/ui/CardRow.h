#pragma once
// A row of equal cards that slides to the one on show: the children of the row's object stand
// side by side, `pitch` reference px apart, and the row glides (in real time, so a paused game's
// menus still move) until the first active child sits at the row's centre. Nothing else decides
// which card shows: the owner activates and deactivates the cards.
#include "platform/core/Component.h"

namespace ew::ui {

class CardRow : public Component {
  public:
    float pitch = 520;          // reference px from one card's centre to the next
    float slideSeconds = 0.2f;  // s of real time to cover most of a step; 0 jumps

    // The x offset the row is gliding to, and where it is now (reference px).
    float targetOffset() const { return target_; }
    float offset() const { return offset_; }
    // Puts the row at its target at once.
    void snap();

    void start() override;
    void lateUpdate() override;

  private:
    void place();
    float findTarget() const;
    float target_ = 0;
    float offset_ = 0;
};

}  // namespace ew::ui

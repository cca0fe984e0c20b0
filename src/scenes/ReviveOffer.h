#pragma once
// The revive offer as the result screen opens it: offered only after a death, worded for the
// part the dragon fell in, and shown in place of the result screen. The level holds still
// while the offer is open; closing it without the reward brings the result screen back.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew::ui {
class Text;
}

namespace game {

class ReviveOffer : public ew::Component {
  public:
    static constexpr const char* kFlightOffer = "Watch a video to fly on?";
    static constexpr const char* kGroundOffer = "Watch a video to fight on?";

    ew::Ref<ew::ui::Text> offerText;

    // Whether the play just lost its dragon (killed, or fallen into a game-over zone): leaving
    // and completing offer nothing.
    static bool DragonLost();

    void Open();  // the result screen's revive button
    void update() override;

  private:
    bool holding_ = false;
    float heldTimeScale_ = 1;
};

}  // namespace game

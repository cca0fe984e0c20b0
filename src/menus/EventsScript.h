#pragma once
// On an upgrade card: the end of the card's animation puts the card away.
#include "platform/core/Component.h"

namespace game {

class EventsScript : public ew::Component {
  public:
    // Resets the card's animation controller to its defaults, disables it, hides the card.
    void disableCard();
};

}  // namespace game

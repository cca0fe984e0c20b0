#pragma once
// A point of a driving level's way; its marker is for the level's builder only and hides when
// the level starts.
#include "platform/core/Component.h"

namespace game {

class Waypoint : public ew::Component {
  public:
    void start() override;
};

}  // namespace game

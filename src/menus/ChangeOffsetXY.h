#pragma once
// Scrolls the main texture of the object's shared material diagonally, in game time, so a
// paused game's backdrop stands still. Every object sharing the material scrolls along; the
// offset grows without wrapping.
#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace game {

class ChangeOffsetXY : public ew::Component {
  public:
    float speed = 1;  // texture-offset units per second, on both axes
    ew::MaterialPtr mat;

    void start() override;
    void update() override;
};

}  // namespace game

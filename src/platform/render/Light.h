#pragma once
// The scene's sun: a directional light shining along its object's +Z, with the scene's
// ambient light. The renderer uses the first active one of its engine.
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace ew {

class Light : public Component {
  public:
    ~Light() override;

    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    // Ambient light from above and from below: lit from the sky, dimmer from the ground, so
    // shapes read in depth without shadows.
    Color ambientSky{0.52f, 0.58f, 0.68f, 1};
    Color ambientGround{0.30f, 0.27f, 0.24f, 1};
    float shadowStrength = 0.55f;  // darkness of the soft shadows under casters, 0..1

    // Unit direction the light travels in.
    Vec3 direction() const;

    void onEnable() override;
    void onDisable() override;

  private:
    int slot_ = -1;
};

}  // namespace ew

#pragma once
// A short near-white rim glow on a set of body parts, through "_RimColor" of their shared
// materials (so everything sharing those materials glows with them).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace ew {
class MeshRenderer;
}

namespace game {

class OutlineOnHit : public ew::Component {
  public:
    static OutlineOnHit* instance() { return ew::SceneInstance<OutlineOnHit>::get(); }

    // Editor slider limits, for the level data check.
    static constexpr float kWaitMin = 0.05f, kWaitMax = 1;
    static constexpr float kGlowMin = 0.01f, kGlowMax = 10;

    std::vector<ew::Ref<ew::MeshRenderer>> bodyparts;
    float waitBeforeStart = 0.1f;  // s, 0.05..1
    float GlowDuration = 0.01f;    // s, 0.01..10

    void ShowOutLine();
    ew::Routine LerpOutline();
    void ResetMaterial();

    // Switched off mid-glow: black rims again, and the next ShowOutLine starts a new glow.
    void onDisable() override;

    bool showingOutline() const { return ShowingOutline; }
    float glowTime() const { return GlowTime; }

  private:
    float GlowTime = 0;
    bool ShowingOutline = false;
    ew::RoutineHandle glow_;
};

}  // namespace game

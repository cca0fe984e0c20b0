#pragma once
// Where hits come from. HurtDirection on each dragon keeps the point the last hit came from
// (the "HitFrom" a dealer sends before its "TakeDamage"); HitMarkers shows a short arrow at the
// screen's edge toward that point, in both parts of the level, fading out after a moment.
#include "combat/CombatMessages.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace ew::ui {
class Image;
}

namespace game {

class HurtDirection : public ew::Component,
                      public ew::Receives<msg::HitFrom>,
                      public ew::Receives<msg::UpdateHealth> {
  public:
    ew::Vec3 lastFrom{};
    int hits = 0;  // hits with a known source so far

    void receive(const msg::HitFrom& m) override;
    void receive(const msg::UpdateHealth& m) override;

  private:
    ew::Vec3 pending_{};
    bool hasPending_ = false;
};

class HitMarkers : public ew::Component {
  public:
    static constexpr float kShowSeconds = 0.9f;  // real time
    static constexpr float kEdgeX = 560;         // reference px from the centre
    static constexpr float kEdgeY = 280;

    ew::Ref<HurtDirection> flight;
    ew::Ref<HurtDirection> ground;
    ew::Ref<ew::ui::Image> marker;  // an arrow pointing right, turned toward the hit

    // The marker's place from the screen's centre (reference px, y down) and its turn in
    // degrees for a hit from `from`, as the main camera sees it.
    static bool place(ew::Vec3 from, ew::Vec2& offset, float& degrees);

    void update() override;

  private:
    int seenFlight_ = 0;
    int seenGround_ = 0;
    double hideAt_ = 0;
};

}  // namespace game

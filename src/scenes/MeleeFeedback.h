#pragma once
// The ground dragon's bite and tail whip show what they do. MeleeFeedback sits on a melee hit
// box: each time the box switches on it sweeps a swing trail around the dragon, so an attack
// that hits nothing is still seen; each hit it delivers flashes on the enemy, knocks the
// enemy's drawn model back a little and back again, and raises the damage dealt from it
// (DamageNumbers, a few labels used in turn).
//
// All of it is looks: the enemy's object, colliders and post never move (only a model with no
// collider below it is knocked, and never into a wall), and the hit's damage and timing stay
// the hit box's.
#include <array>

#include "combat/CombatMessages.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace ew {
class Collider;
class ParticleSystem;
namespace ui {
class Canvas;
class Text;
}  // namespace ui
}  // namespace ew

namespace game {

class DamageNumbers : public ew::Component {
  public:
    static constexpr int kSlots = 6;
    static constexpr float kShowSeconds = 0.9f;  // game time
    static constexpr float kRise = 1.6f;         // m over kShowSeconds

    struct Label {
        ew::Ref<ew::ui::Text> text;
        ew::Ref<ew::ui::Text> shadow;  // the same text, dark, a little lower
    };
    std::array<Label, kSlots> labels;
    ew::Ref<ew::ui::Canvas> canvas;

    // Shows `damage` rising from the world point `at`.
    void show(ew::Vec3 at, int damage);
    int shownCount() const { return shown_; }
    // The latest number's label, or null before the first.
    const ew::ui::Text* latest() const;

    void lateUpdate() override;

  private:
    struct Slot {
        ew::Vec3 at{};
        double since = 0;
        bool on = false;
    };
    std::array<Slot, kSlots> slots_{};
    int next_ = 0;
    int shown_ = 0;
};

// A canvas of its own under the level display, with the labels of DamageNumbers.
DamageNumbers& buildDamageNumbers(ew::Engine& engine);

class MeleeFeedback : public ew::Component, public ew::Receives<msg::DealtDamage> {
  public:
    static constexpr float kSwingSeconds = 0.25f;
    static constexpr float kKnockSeconds = 0.35f;  // out and back

    ew::Ref<ew::Collider> box;          // the hit box shown
    ew::Ref<ew::Object> swingPivot;     // on the dragon; turned through the swing
    ew::Ref<ew::ParticleSystem> trail;  // on a child of the pivot, out at the swing's reach
    ew::Ref<DamageNumbers> numbers;
    const ew::Prefab* flash = nullptr;    // made where a hit lands
    float swingFrom = 60, swingTo = -60;  // degrees about the dragon's up, 0 ahead
    float knockBack = 0.6f;               // m, at most
    float knockTilt = 14;                 // degrees the model leans back at the farthest

    int swings() const { return swings_; }
    int hitsShown() const { return hits_; }
    // The drawn model being knocked back, while it is.
    const ew::Object* knocking() const;

    void start() override;
    void update() override;
    void receive(const msg::DealtDamage& m) override;

  private:
    struct Knock {
        ew::Ref<ew::Object> model;
        ew::Vec3 home{};  // its local position before the hit
        ew::Quat homeTurn{};
        ew::Vec3 offset{};           // local, at the farthest
        ew::Vec3 tiltAxis{1, 0, 0};  // local: it leans back away from the dragon
        float tilt = 0;              // degrees at the farthest
        float age = 0;
    };
    void knock(ew::Object& target);
    void stepKnocks(float dt);

    std::array<Knock, 4> knocks_{};
    bool wasOn_ = false;
    float swingAge_ = -1;  // s into the swing; below 0 when none
    int swings_ = 0;
    int hits_ = 0;
};

// Adds the swing trail and the feedback to a melee hit box of the ground dragon.
MeleeFeedback& addMeleeFeedback(ew::Object& dragon, ew::Collider& box, DamageNumbers* numbers,
                                float reach, float height, float from, float to);

}  // namespace game

#pragma once
// What the shooting building, the mechanical shooter, the breakable wall and the ramp cart share:
// the start-up that takes the renderers' own materials, the hit flash, and the pieces of the
// blow-apart death, which each enemy runs in its own order from OnDeath.
#include <memory>
#include <vector>

#include "combat/CombatMessages.h"
#include "platform/core/Component.h"

namespace ew {
class Material;
class MeshRenderer;
}  // namespace ew

namespace game {

class DissolveOnDeath;

class BlowApartEnemy : public ew::Component,
                       public ew::Receives<msg::onReceiveDamage>,
                       public ew::Receives<msg::OnDeath> {
  public:
    static constexpr float kFlashSeconds = 0.1f;

    std::vector<ew::Ref<ew::Object>> ObjectsToBlow;  // loose parts, kinematic until the death
    ew::Ref<ew::Object> ExplosionParticles;          // off at start, on at the death
    std::shared_ptr<ew::Material> FlatMaterial;      // shown on the whole body during a flash
    std::vector<ew::Ref<ew::MeshRenderer>> meshes;   // filled at start

    void start() override;

    // Hit flash: the flat material now, the own materials back 0.1 s after the latest hit.
    void onReceiveDamage(int currentHealth);
    ew::Routine BringBackMaterial(float time);
    virtual void OnDeath() = 0;

    void receive(const msg::onReceiveDamage& m) override { onReceiveDamage(m.health); }
    void receive(const msg::OnDeath&) override { OnDeath(); }

    bool flashing() const { return flashing_; }

  protected:
    // Pieces of the blow-apart death.
    void switchOffFirstCollider();
    void showExplosion();
    static void reveal(const ew::Ref<ew::Object>& object);
    // Each loose part turns dynamic and gets `force` along world forward for one physics step.
    void pushLooseParts(float force);
    void startDissolve();
    // The death sound, once on the sound manager's Misc source.
    enum class DeathSound { BuildingDestruction, RampDestroy };
    static void playOnMisc(DeathSound sound);

    std::vector<std::shared_ptr<ew::Material>> originalMat;  // index for index with meshes
    ew::Ref<DissolveOnDeath> DOD;

  private:
    ew::RoutineHandle flash_;  // the one flash timer; each hit restarts it
    bool flashing_ = false;
};

}  // namespace game

#pragma once
// Fireball launcher of the top-down dragon: a tap on the ground area shoots a fireball at the
// point under the finger; holding first charges it; each shot is followed by a cool-down.
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace ew {
class Animator;
class Camera;
class PhysicsWorld;
}  // namespace ew

namespace game {

class EventSystemManager;
class TutorialLink;

class TapToShootScript : public ew::Component {
  public:
    ew::Ref<EventSystemManager> ESM;
    ew::Ref<ew::Object> ShootingPoint;  // turned toward each target
    ew::Prefab FireBall;                // carries DragonFireScript
    ew::Ref<ew::Animator> Anim;         // own object's, taken at start
    float coolDownTime = 2.0f;          // s
    ew::Ref<ew::Object> BigFireBall;    // charge display; may be absent
    ew::Ref<ew::Camera> cam;            // main camera, taken at start
    bool canRaycast = false;
    bool canShoot = true;
    ew::Vec3 RaycastPos{};
    float damageMultiplier = 1.0f;
    bool Tutorial1 = false;

    void start() override;
    void update() override;
    ew::Routine EnableShooting();

  private:
    void shootAt(const ew::Vec3& hitPoint);

    ew::PhysicsWorld* physics_ = nullptr;
    ew::Ref<TutorialLink> tutorial_;
};

}  // namespace game

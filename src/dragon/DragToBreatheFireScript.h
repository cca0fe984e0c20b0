#pragma once
// The top-down fire breath: the fire button switches it; a held, dragged finger aims it; it
// drains the fire meter, which blocks it for a while when it runs empty and refills otherwise.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace ew {
class Camera;
class PhysicsWorld;
}  // namespace ew
namespace ew::ui {
class Image;
}

namespace game {

class EventSystemManager;
class SoundManager;
class TutorialLink;

class DragToBreatheFireScript : public ew::Component {
  public:
    ew::Ref<ew::ui::Image> FireButton;
    std::string OriginalFire;  // sprite of the button while off
    std::string PressedFire;   // sprite of the button while on
    ew::Ref<EventSystemManager> ESM;
    ew::Ref<ew::Object> ShootingPoint;
    ew::Ref<ew::Object> DragonFire;    // the flame, active only while breathing
    ew::Ref<ew::ui::Image> FireMeter;  // fill amount 0..1 is the meter's content
    // Fire Meter Details
    float coolDownTime = 2.0f;  // s blocked after the meter ran empty
    float refillAmount = 1.0f;  // fill per second while not breathing
    float emptyAmount = 1.0f;   // fill per second while breathing
    ew::Ref<ew::Camera> cam;    // main camera, taken at start
    bool canRaycast = false;
    bool canShoot = true;
    bool breathFireEnabled = false;
    ew::Vec3 RaycastPos{};
    bool Tutorial1 = false;
    bool Tutorial2 = false;

    void start() override;
    void update() override;

    // Bound to the fire button.
    void ToggleFireButton();
    ew::Routine stopFireBreath();
    ew::Routine NextTaskEnable();

  private:
    void breatheAt(const ew::Vec3& point, float dt);
    void endBreath();
    void stopSound();

    ew::PhysicsWorld* physics_ = nullptr;
    ew::Ref<SoundManager> sound_;
    ew::Ref<TutorialLink> tutorial_;
};

}  // namespace game

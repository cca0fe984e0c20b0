#pragma once
// Small behaviours that arrange the level scene's objects; they hold no game rules.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "scenes/Terrain.h"

#include <optional>
#include <string>
#include <vector>

namespace ew {
class Collider;
class InputSystem;
class PhysicsWorld;
}  // namespace ew

namespace game {

class DiveAttackScript;
class DragonController;
class LeaveConfirmation;

// Keeps the dive's detection volume in the world only while a dive is armed, so arrows and
// pickups never meet it while the dragon cruises.
class DiveSensorGate : public ew::Component {
  public:
    ew::Ref<DiveAttackScript> dive;
    ew::Ref<ew::Collider> sensor;
    void update() override;
};

// Keeps the walking dragon on the ground of the current level: its walk moves it in x and z,
// this sets its height. Holds off while the tail whip pins the height and while it flies away.
class GroundFollower : public ew::Component {
  public:
    ew::Ref<DragonController> controller;
    float lift = 0.05f;       // m above the ground
    float bodyRadius = 1.1f;  // m; walls and enemies stop the walk at this distance
    float bodyHeight = 1.2f;  // m above the feet where the body is tested
    void start() override;
    void lateUpdate() override;

  private:
    bool blocked(const ew::Vec3& feet);

    std::optional<Terrain> terrain_;
    ew::PhysicsWorld* physics_ = nullptr;
    std::vector<ew::Collider*> hits_;
    ew::Vec3 lastFree_{};
    bool hasLastFree_ = false;
};

// Shows the revive offer's button on the result screen only after the dragon was lost.
class ReviveOfferGate : public ew::Component {
  public:
    ew::Ref<ew::Object> button;
    void onEnable() override;
};

// A caption that names what a picture shows ("LEVEL COMPLETE" beside the star), kept in step
// with the picture that game code sets; the picture takes the entry's colour.
class SpriteCaption : public ew::Component {
  public:
    struct Entry {
        const char* sprite;
        const char* caption;
        ew::Color tint = ew::Color::white();
    };
    ew::Ref<ew::Object> image;  // carries the ui Image
    ew::Ref<ew::Object> label;  // carries the ui Text
    std::vector<Entry> captions;
    void onEnable() override;
    void lateUpdate() override;

  private:
    std::string shown_;
};

// The back key (Escape) of the level scene: opens the pause menu, or closes it again.
// An open leave question takes the back key first: it closes the question. Leaving the window
// pauses too, as a phone app going to the background does; coming back leaves the pause menu up
// for the player to close.
class BackKeyPause : public ew::Component {
  public:
    ew::Ref<LeaveConfirmation> leave;
    int presses = 0;      // back-key presses seen, for tests and the log
    int backgrounds = 0;  // times the window was left
    int foregrounds = 0;  // and came back to
    void start() override;
    void update() override;
    void onAppBackground() override;
    void onAppForeground() override { ++foregrounds; }

  private:
    ew::InputSystem* input_ = nullptr;
};

}  // namespace game

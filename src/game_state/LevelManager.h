#pragma once
// Level controller of the level scene. The scene holds all five levels; this shows the picked
// one, gives the top-down dragon that level's path, swaps to the ground part when the mode
// change asks, counts the level's coins, lets the player leave by flying away and revives the
// dragon of the current part.
//
// Layout: own children = levels in order (child 0 of each = ground start point);
// WaypointManager children = the levels' paths; TDObject/TPSObject: child 0 camera, child 1
// dragon.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace ew {
class Animator;
class Path;
}  // namespace ew
namespace ew::ui {
class Image;
class Text;
}  // namespace ew::ui

namespace game {

class PlayerHealth;

class LevelManager : public ew::Component {
  public:
    static LevelManager* instance() { return ew::SceneInstance<LevelManager>::get(); }

    static constexpr float kFlyAwayUp = 3;     // local axes, times kFlyAwaySpeed
    static constexpr float kFlyAwaySpeed = 4;  // so 12 units/s up and 4 units/s forward

    ew::Ref<ew::Object> TPSObject;
    ew::Ref<ew::Object> TDObject;
    ew::Ref<ew::Object> TPSControl;
    ew::Ref<ew::Object> TDControls;
    ew::Ref<ew::Object> TPSPlayer;
    ew::Ref<ew::Object> TPSCamera;
    ew::Ref<ew::Object> TDPlayer;
    ew::Ref<ew::Object> TDCamera;
    ew::Ref<ew::Object> WaypointManager;
    std::vector<ew::Ref<ew::Path>> paths;
    ew::Ref<ew::Object> PlayerPositionTP;  // its transform is the ground part's start point
    ew::Ref<ew::Animator> anim;
    ew::Ref<ew::ui::Text> CoinText;
    ew::Ref<ew::ui::Text> XPText;
    ew::Ref<ew::ui::Image> HealthBar;
    int CurrentCoinsCollected = 0;
    bool flyUp = false;
    std::vector<ew::Ref<ew::Object>> levels;
    int levelIndex = 0;

    void awake() override;
    void start() override;
    void update() override;

    void UpdateCoins();
    void UpdateXP();
    void ChangeMode();
    void LeaveGame();
    void RevivePlayer();

    // Adds the coins of this play not yet added to the saved "coins", so leaving and completing
    // never count a coin twice.
    void BankCoins();
    int bankedCoins() const { return bankedCoins_; }

    // The game-over zone ended the play: a revive then puts the ground dragon back at the
    // ground start point instead of leaving it inside the zone.
    void MarkGameOverZoneFailure() { zoneFailure_ = true; }
    bool failedInGameOverZone() const { return zoneFailure_; }

    // Both dragons ignore hits while on: the watcher turns it on when it acts on an outcome,
    // a revive turns it off.
    void ShieldDragons(bool on);

    PlayerHealth* topDownHealth() const;
    PlayerHealth* groundHealth() const;
    PlayerHealth* currentPartHealth() const;

  private:
    void placeAtGroundStart();

    int bankedCoins_ = 0;
    bool zoneFailure_ = false;
};

}  // namespace game

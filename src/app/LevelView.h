#pragma once
// What the autoplay bot sees of the level scene: the two dragons and the scripts of their
// attacks, the level's enemies with what the level file says of each, and the ground route to
// the gem. All of it is found once, when the level controller has built the level; the
// references stay valid across frames and empty out when their objects go.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Vec.h"
#include "scenes/EnemyKinds.h"
#include "scenes/LevelData.h"

namespace ew {
class Engine;
class Object;
class PathFollower;
namespace ui {
class Image;
}
}  // namespace ew

namespace game {
class DiveAttackScript;
class DragToBreatheFireScript;
class DragonController;
class EnemyStats;
class GameHandler;
class LevelManager;
class TapToShootScript;
}  // namespace game

namespace app {

struct SeenEnemy {
    ew::Ref<ew::Object> object;
    ew::Ref<game::EnemyStats> stats;
    game::EnemyKind kind = game::EnemyKind::Archer;
    game::LevelPart part = game::LevelPart::Flight;
    float height = 1.5f;     // m, top of the model above its foot
    bool hadCoin = false;    // it drops a coin when it falls
    float halfWidth = 0.5f;  // m, across its front: walls are wide

    bool alive() const;
    game::BotApproach approach() const { return game::enemyKindInfo(kind).bot; }
    bool fightable() const { return approach() != game::BotApproach::KeepClear; }
    ew::Vec3 position() const;
    ew::Vec3 centre() const;
};

struct LevelView {
    ew::Ref<game::LevelManager> lm;
    ew::Ref<game::GameHandler> handler;
    ew::Ref<ew::Object> flyer;   // the top-down dragon
    ew::Ref<ew::Object> walker;  // the ground dragon
    ew::Ref<game::DiveAttackScript> dive;
    ew::Ref<game::TapToShootScript> shooter;
    ew::Ref<game::DragToBreatheFireScript> breath;
    ew::Ref<game::DragonController> controller;
    ew::Ref<ew::PathFollower> follower;
    ew::Ref<ew::ui::Image> meter;  // the fire breath's
    std::vector<SeenEnemy> enemies;
    std::vector<ew::Vec3> route;  // ground route, ending at the gem (x and z matter)

    // Finds it all; false while the level controller has not built the level yet.
    bool read();
    // Notes each enemy's health changes and its fall (at game time `now` of the run).
    void watch(double now);

  private:
    struct Watched {
        bool seenDead = false;
        int lastHealth = -1;
    };
    std::vector<Watched> watched_;
};

}  // namespace app

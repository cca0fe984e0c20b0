/*
 * Gives the autoplay a view of the running level: the two player objects with their components,
 * the enemies and the route on the ground. read() gathers it from the level manager and the level
 * catalog, and watch() then compares enemy health with what it saw last and notes the changes. The
 * two share an index, since watched_[i] belongs to enemies[i], so read() must have succeeded
 * before watch() has anything to report. The enemy helpers answer from the live objects, not from
 * copies taken by read().
 */
#include "app/LevelView.h"

#include <cmath>

#include "app/AutoplayNote.h"
#include "combat/EnemyStats.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonController.h"
#include "dragon/TapToShootScript.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "platform/core/Object.h"
#include "platform/motion/PathFollower.h"
#include "platform/ui/Graphic.h"
#include "scenes/LevelScene.h"

namespace app {

using ew::Vec3;

// An enemy without stats counts as alive for as long as its object is active.
bool SeenEnemy::alive() const {
    const ew::Object* o = object.get();
    if (o == nullptr || !o->activeInHierarchy())
        return false;
    const game::EnemyStats* s = stats.get();
    return s == nullptr || s->CurrentHealth > 0;
}

// Uses the object without a null check, so call this and centre() only while the object exists,
// for instance after alive() returned true.
Vec3 SeenEnemy::position() const {
    return object->transform().position();
}

Vec3 SeenEnemy::centre() const {
    // Half the height, but at most 2 above the base: a height of 3 gives 1.5, and a height of 10
    // gives 2.
    return position() + Vec3{0, std::fmin(height * 0.5f, 2.0f), 0};
}

// Each failing check comes before the first member is written, so a false result leaves the
// earlier view as it was and the caller can try again.
bool LevelView::read() {
    game::LevelManager* manager = game::LevelManager::instance();
    if (manager == nullptr || manager->levels.empty())
        return false;  // the level controller starts with the first frame
    const int index = manager->levelIndex;
    const auto& catalog = game::levelCatalog();
    // The index is used on both the catalog and the manager's level objects, so it has to fit both
    // lists.
    if (index < 0 || static_cast<std::size_t>(index) >= catalog.size() ||
        static_cast<std::size_t>(index) >= manager->levels.size()) {
        return false;
    }
    const game::LevelData& data = catalog[static_cast<std::size_t>(index)];
    lm = manager;
    handler = game::GameHandler::instance();
    flyer = manager->TDPlayer;
    walker = manager->TPSPlayer;
    if (ew::Object* f = flyer.get()) {
        shooter = f->getComponent<game::TapToShootScript>();
        breath = f->getComponent<game::DragToBreatheFireScript>();
        follower = f->getComponent<ew::PathFollower>();
        dive = f->getComponentInChildren<game::DiveAttackScript>(true);
    }
    if (ew::Object* w = walker.get())
        controller = w->getComponent<game::DragonController>();
    if (game::DragToBreatheFireScript* b = breath.get())
        meter = b->FireMeter;

    enemies.clear();
    ew::Object* levelObject = manager->levels[static_cast<std::size_t>(index)].get();
    ew::Object* list = levelObject != nullptr ? levelObject->findChild("Enemies") : nullptr;
    // A level without an "Enemies" child is still a valid read; it just has no enemies.
    if (list != nullptr) {
        for (std::size_t i = 0; i < list->childCount(); ++i) {
            ew::Object& o = list->child(i);
            SeenEnemy info;
            info.object = o;
            info.stats = o.getComponent<game::EnemyStats>();
            // Child i is paired with entry i of the level data, so the scene must keep the enemies
            // in data order. Children beyond the data keep the default kind and part.
            if (i < data.enemies.size()) {
                info.kind = data.enemies[i].kind;
                info.part = data.enemies[i].part;
                info.hadCoin = data.enemies[i].coin;
                if (game::enemyKindInfo(info.kind).bot == game::BotApproach::Break) {
                    const auto& st = data.enemies[i].settings;
                    // Half of the column count, with 6 assumed when the setting is absent or not a
                    // number: 8 columns give 4, no setting gives 3.
                    info.halfWidth = 0.5f * (st.contains("columns") && st["columns"].is_number()
                                                 ? st["columns"].get<float>()
                                                 : 6.0f);
                }
            }
            // The mark is recognised only as the first child; without it the default height stays.
            if (ew::Object* mark = o.childOrNull(0); mark != nullptr && mark->name() == "DiveMark")
                info.height = mark->transform().localPosition().y;
            enemies.push_back(info);
        }
    }
    // Starts the records afresh at the same length as `enemies`, which watch() relies on when it
    // indexes both.
    watched_.assign(enemies.size(), Watched{});
    route.clear();
    for (const Vec3& p : data.groundRoute)
        route.push_back(p);
    // With the start standing in for an empty route and the gem added last, the route has at least
    // two points.
    if (route.empty())
        route.push_back(data.groundStart);
    route.push_back(data.gem);
    return true;
}

void LevelView::watch(double now) {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const SeenEnemy& en = enemies[i];
        Watched& w = watched_[i];
        if (const game::EnemyStats* st = en.stats.get();
            st != nullptr && st->CurrentHealth != w.lastHealth) {
            // A negative last health is replaced without a note, so only a change from 0 or more
            // is reported.
            if (w.lastHealth >= 0)
                autoplayNote("t=%.1f enemy %zu (%s) health %d -> %d", now, i,
                             game::enemyKindName(en.kind), w.lastHealth, st->CurrentHealth);
            w.lastHealth = st->CurrentHealth;
        }
        // The flag keeps the note to one per enemy until the next read(). A hit from 30 to 0
        // writes the health note and then this one in the same call, while an enemy that is merely
        // deactivated gets only this one.
        if (!w.seenDead && !en.alive()) {
            w.seenDead = true;
            autoplayNote("t=%.1f enemy %zu (%s) down", now, i, game::enemyKindName(en.kind));
        }
    }
}

}  // namespace app

/*
 * Each dragon button goes through one shared routine that switches its model on, points the follow
 * camera at it and then switches the other two off. List entries that are missing or empty are
 * skipped, so a short list is tolerated.
 */
#include "dragon/manager.h"

#include "game_state/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/motion/FollowCamera.h"

namespace game {

void manager::setActive(const std::vector<ew::Ref<ew::Object>>& list, std::size_t i, bool on) {
    if (i < list.size() && list[i])
        list[i]->setActive(on);
}

void manager::show(std::size_t shown, std::size_t firstOff, std::size_t secondOff) {
    setActive(Dragons, shown, true);
    if (smoothFollow && shown < Dragons.size() && Dragons[shown]) {
        smoothFollow->setTarget(Dragons[shown].get());
    }
    setActive(Dragons, firstOff, false);
    setActive(Dragons, secondOff, false);
}

void manager::onClickDragon1() {
    show(0, 2, 1);
}
void manager::onClickDragon2() {
    show(1, 0, 2);
}
void manager::onClickDragon3() {
    show(2, 0, 1);
}

void manager::toggleFireBreath() {
    // The three effects get the opposite of isFireOn before the flag itself flips: from true, each
    // is set to false and the flag ends as false.
    for (std::size_t i = 0; i < 3; ++i)
        setActive(FireBreath, i, !isFireOn);
    isFireOn = !isFireOn;
}

void manager::restart() {
    engine().scenes().loadScene(scene_names::kDragonTest);
}

}  // namespace game

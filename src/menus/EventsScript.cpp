/*
 * Resets and switches off the card's animator while the card is still active, then hides it.
 */
#include "menus/EventsScript.h"

#include "platform/anim/Animator.h"

namespace game {

void EventsScript::disableCard() {
    if (auto* anim = object().getComponent<ew::Animator>()) {
        anim->rebind();
        anim->setEnabled(false);
    }
    object().setActive(false);
}

}  // namespace game

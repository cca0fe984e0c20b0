/*
 * Switches one referenced object on by request and off with this component; a missing object skips
 * both steps.
 */
#include "ads/HandleNativeAd.h"

namespace game {

void HandleNativeAd::ShowThisCPAd(ew::Object* /*unused*/) {
    if (ew::Object* ad = cpAd.get())
        ad->setActive(true);
}

void HandleNativeAd::onDisable() {
    if (ew::Object* ad = cpAd.get())
        ad->setActive(false);
}

}  // namespace game

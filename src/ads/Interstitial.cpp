/*
 * Shows the loaded ad from a short routine and has AdShown set for it.
 */
#include "ads/Interstitial.h"

namespace game {

void Interstitial::ShowAd() {
    startRoutine(Delay());
}

ew::Routine Interstitial::Delay() {
    co_await ew::waitRealSeconds(kShowDelaySeconds);
    showLoaded(true, {});
}

}  // namespace game

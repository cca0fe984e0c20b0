/*
 * Hides an icon through two timed routines on enable and shows it again on disable.
 */
#include "ads/LetUsKnow.h"

namespace game {

void LetUsKnow::onEnable() {
    startRoutine(HideAllAdsNow(0));
    // Runs beside the first routine, not after it, so the 0.2 s count from onEnable.
    startRoutine(HideAllAdsNow(kSecondHideSeconds));
}

ew::Routine LetUsKnow::HideAllAdsNow(double seconds) {
    co_await ew::waitRealSeconds(seconds);
    if (ew::Object* icon = iconAd.get())
        icon->setActive(false);
}

// A missing icon skips the step.
void LetUsKnow::onDisable() {
    if (ew::Object* icon = iconAd.get())
        icon->setActive(true);
}

}  // namespace game

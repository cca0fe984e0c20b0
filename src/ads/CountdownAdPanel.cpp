/*
 * Runs the countdown as a routine and leaves the ad request and the reaction to a decline to
 * subclasses.
 */
#include "ads/CountdownAdPanel.h"

#include <string>

#include "ads/AdsManagerWrapper.h"
#include "platform/ui/Graphic.h"

namespace game {

void CountdownAdPanel::onEnable() {
    timer_ = startRoutine(StartTimer());
}

ew::Routine CountdownAdPanel::StartTimer() {
    while (i > 0) {
        if (ew::ui::Text* text = msg.get())
            text->text = "Ads Starting in " + std::to_string(i) + " sec";
        co_await ew::waitRealSeconds(1);
        --i;
    }
    requestAd();
    i = kCountFrom;
    object().setActive(false);
}

void CountdownAdPanel::Nothanks() {
    // Stopped first, so a declined countdown does not go on to request the ad.
    stopRoutine(timer_);
    i = kCountFrom;
    declined();
    object().setActive(false);
}

}  // namespace game

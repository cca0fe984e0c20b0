/*
 * Shows the app-open ad on a foreground return after two checks: the AdShown flag, then the quiet
 * interval.
 */
#include "ads/AppOpen.h"

#include "ads/AdsManagerWrapper.h"
#include "platform/services/Clock.h"

namespace game {

std::int64_t AppOpen::Time1ForAds = ew::toUnixSeconds(ew::DateTime{1, 1, 1, 0, 0, 0});

void AppOpen::ShowAd() {
    showLoaded(false, {});
}

void AppOpen::setTime1ForAds() {
    Time1ForAds = ew::clock().unixSeconds();
}

bool AppOpen::isDealayCompleteForAds() {
    const double passed = static_cast<double>(ew::clock().unixSeconds() - Time1ForAds);
    // Exactly 30 s is too early, 31 s passes. Passing restarts the interval, whether or not an ad
    // is loaded.
    if (passed > kQuietSeconds) {
        setTime1ForAds();
        return true;
    }
    return false;
}

void AppOpen::start() {
    // The first 30 s after start are quiet too.
    setTime1ForAds();
}

void AppOpen::onAppForeground() {
    AdsManagerWrapper* manager = AdsManagerWrapper::Instance();
    if (manager != nullptr && manager->AdShown) {
        manager->AdShown = false;  // back from another full-screen ad
        return;
    }
    if (isDealayCompleteForAds())
        ShowAd();
}

}  // namespace game

#pragma once
// The app-open unit. It shows its ad by itself when the app returns to the foreground, at most
// once per 30 s of wall-clock time, and never when the app comes back from another full-screen
// ad (the manager's AdShown).
#include <cstdint>

#include "ads/AdUnit.h"

namespace game {

class AppOpen : public FullScreenAdUnit {
  public:
    static constexpr double kQuietSeconds = 30.0;  // wall clock

    // Start of the current quiet interval, UTC seconds since 1970; the zero date at first.
    static std::int64_t Time1ForAds;

    AppOpen() : FullScreenAdUnit(ew::ads::AdFormat::AppOpen, nullptr) {}

    void ShowAd();
    bool IsAdAvailable() const { return static_cast<bool>(AdView); }
    void setTime1ForAds();
    bool isDealayCompleteForAds();

    void start() override;
    void onAppForeground() override;
};

}  // namespace game

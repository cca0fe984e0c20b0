/*
 * Gives the ad enums fixed lower-case names and works out the adaptive banner size. The name
 * functions return string literals, so callers have nothing to free. A value outside its
 * enumeration matches no case and comes out as "?".
 */
#include "platform/ads/AdTypes.h"

#include <algorithm>

namespace ew::ads {

const char* formatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded_interstitial";
        case AdFormat::AppOpen:
            return "app_open";
        case AdFormat::Banner:
            return "banner";
    }
    return "?";
}

const char* positionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top_left";
        case AdPosition::TopRight:
            return "top_right";
        case AdPosition::BottomLeft:
            return "bottom_left";
        case AdPosition::BottomRight:
            return "bottom_right";
    }
    return "?";
}

AdSize AdSize::landscapeAnchoredAdaptive(int screenWidth) {
    // A fifteenth of the width in whole pixels, then held to the range: 1280 gives 85, 600 gives
    // 40 and is raised to 50, 1920 gives 128 and is cut to 90.
    const int height = std::clamp(screenWidth / 15, 50, 90);
    // The width stays at least 1, because 0 in an AdSize means the full screen width.
    return {Kind::Adaptive, std::max(screenWidth, 1), height};
}

const char* sizeName(const AdSize& size) {
    switch (size.kind) {
        case AdSize::Kind::SmartBanner:
            return "smart_banner";
        case AdSize::Kind::MediumRectangle:
            return "medium_rectangle";
        case AdSize::Kind::Adaptive:
            return "adaptive";
    }
    return "?";
}

}  // namespace ew::ads

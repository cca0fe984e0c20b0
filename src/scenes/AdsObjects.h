#pragma once
// The objects of the ads manager: the manager, one child per ad format unit and the two
// countdown panels on a canvas of their own. The start-up scene builds them; the root survives
// every later scene load, and building it again while a manager lives removes the new copy.
#include <string>
#include <vector>

namespace ew {
class Engine;
}

namespace game {

class AdsManagerWrapper;
class RemoteValues;

// Ad unit ids per format, tried in this order.
struct AdUnitIds {
    std::vector<std::string> interstitial{"emberwing-interstitial-1", "emberwing-interstitial-2"};
    std::vector<std::string> rewarded{"emberwing-rewarded-1", "emberwing-rewarded-2"};
    std::vector<std::string> banner{"emberwing-banner-1", "emberwing-banner-2"};
    std::vector<std::string> rectBanner{"emberwing-rect-1", "emberwing-rect-2"};
    std::vector<std::string> appOpen{"emberwing-app-open-1"};
    std::vector<std::string> rewardedInterstitial{"emberwing-rewarded-inter-1"};
};

// Sort order of the countdown panels' canvas: over the game's screens and fades.
inline constexpr int kAdPanelCanvasOrder = 200;

AdsManagerWrapper& buildAdsManager(ew::Engine& engine, const AdUnitIds& ids = {});
// The remote values' object, which survives scene loads; `iniliaze` is the caller's to call.
RemoteValues& buildRemoteValues(ew::Engine& engine);

}  // namespace game

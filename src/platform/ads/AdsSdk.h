#pragma once
// The advertising SDK as the game sees it. Every answer (initialization complete, load result,
// reward earned, banner events) is queued and delivered at one point of the frame on the main
// loop (AdsSystem, at the start of the frame), never inside the call that caused it.
//
// Ads and banner views are handles: a call with a dead handle (shown, dropped, destroyed) does
// nothing, and an answer that belongs to a destroyed view is dropped.
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"

namespace ew::ads {

class AdsSdk {
  public:
    using InitHandler = std::function<void(const std::vector<AdapterStatus>&)>;
    // Called once per load: with an ad, or with none and the error.
    using LoadHandler = std::function<void(FullScreenAd ad, const AdError& error)>;
    using RewardHandler = std::function<void()>;
    using BannerLoadedHandler = std::function<void()>;
    using BannerFailedHandler = std::function<void(const AdError&)>;

    virtual ~AdsSdk() = default;

    virtual void initialize(InitHandler onComplete) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual const RequestConfiguration& requestConfiguration() const = 0;
    // The consent setting of the mediation network.
    virtual void setMediationConsent(bool granted) = 0;
    virtual bool mediationConsent() const = 0;

    // Full-screen formats. The orientation matters to app-open ads only.
    virtual void load(AdFormat format, const std::string& unitId, const AdRequest& request,
                      LoadHandler onLoaded,
                      ScreenOrientation orientation = ScreenOrientation::Landscape) = 0;
    // Shows a loaded ad; onReward (rewarded formats) is queued when the player earns it.
    // False, and nothing shown, for a dead handle.
    virtual bool show(FullScreenAd ad, RewardHandler onReward = {}) = 0;
    // True while a full-screen ad covers the game.
    virtual bool fullScreenShowing() const = 0;

    // Banners. A view shows itself once it has loaded. An empty handler removes that handler.
    virtual BannerView createBanner(const std::string& unitId, AdSize size,
                                    AdPosition position) = 0;
    virtual void setBannerLoadedHandler(BannerView view, BannerLoadedHandler handler) = 0;
    virtual void setBannerFailedHandler(BannerView view, BannerFailedHandler handler) = 0;
    virtual void loadBanner(BannerView view, const AdRequest& request) = 0;
    virtual void destroyBanner(BannerView view) = 0;
    virtual bool bannerAlive(BannerView view) const = 0;
    virtual bool bannerOnScreen(BannerView view) const = 0;

    // Advances the provider by real seconds and delivers every queued answer. The ads system
    // calls this once per frame; tests may too.
    virtual void pump(double realSeconds) = 0;

    // Told false when a full-screen ad covers the app and true when the app comes back, as a
    // phone's app is sent to the background and brought back; delivered like the answers.
    virtual void setLifecycleListener(std::function<void(bool foreground)> listener) = 0;
};

}  // namespace ew::ads

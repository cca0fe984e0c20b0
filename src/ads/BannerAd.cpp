/*
 * Runs one banner view through creation, loading, fallback and removal. ShowAd resets the id index
 * and calls LoadAd, which replaces the view and loads it with the id at AdCount; a failure moves
 * AdCount on and calls LoadAd again. The handlers carry the view they were made for, so an answer
 * is matched against AdView before it counts.
 */
#include "ads/BannerAd.h"

#include "platform/ads/AdsSystem.h"
#include "platform/core/Engine.h"

namespace game {

ew::ads::AdsSdk* BannerAd::sdk() const {
    return ew::ads::AdsSystem::sdkOf(engine());
}

void BannerAd::ShowAd(ew::ads::AdPosition position, ew::ads::AdSize size) {
    if (AdLoading)
        return;  // a banner is loading or on screen
    BannerSize = size;
    BannerPos = position;
    AdHideCalled = false;
    AdCount = 0;
    LoadAd();
}

void BannerAd::dropView() {
    ew::ads::AdsSdk* ads = sdk();
    if (AdView && ads != nullptr) {
        // The handlers are cleared before the view is destroyed, so that a late answer does not
        // reach this unit.
        ads->setBannerLoadedHandler(AdView, {});
        ads->setBannerFailedHandler(AdView, {});
        ads->destroyBanner(AdView);
    }
    AdView = {};
}

void BannerAd::LoadAd() {
    if (AdUnitID.empty()) {
        AdLoading = false;
        AdCount = 0;
        return;
    }
    // AdCount and AdUnitID are public, so the index is brought back into range before use.
    if (AdCount < 0 || AdCount >= static_cast<int>(AdUnitID.size()))
        AdCount = 0;
    AdLoading = true;
    dropView();
    ew::ads::AdsSdk* ads = sdk();
    if (ads == nullptr)
        return;
    AdView = ads->createBanner(AdUnitID[static_cast<std::size_t>(AdCount)], BannerSize, BannerPos);
    const ew::ads::BannerView view = AdView;
    ew::Ref<BannerAd> self(this);
    ads->setBannerLoadedHandler(view, [self, view] {
        if (BannerAd* unit = self.get())
            unit->AdLoaded(view);
    });
    ads->setBannerFailedHandler(view, [self, view](const ew::ads::AdError& error) {
        if (BannerAd* unit = self.get())
            unit->AdFailedtoLoad(view, error);
    });
    ads->loadBanner(view, ew::ads::AdRequest{});
}

void BannerAd::AdLoaded(ew::ads::BannerView view) {
    if (view != AdView) {
        if (ew::ads::AdsSdk* ads = sdk())
            ads->destroyBanner(view);  // a replaced view has no place on screen
        return;
    }
    if (!AdHideCalled)
        return;  // stays on screen; later shows are ignored until HideAd
    AdLoading = false;
    if (ew::ads::AdsSdk* ads = sdk())
        ads->destroyBanner(view);
    AdView = {};
}

void BannerAd::AdFailedtoLoad(ew::ads::BannerView view, const ew::ads::AdError& /*error*/) {
    if (view != AdView)
        return;  // a replaced view
    // With three ids, failures at AdCount 0 and 1 go on to the next id; a failure at 2 ends the
    // load with AdCount 0 and AdLoading false, so a new ShowAd is accepted.
    if (AdCount < static_cast<int>(AdUnitID.size()) - 1) {
        ++AdCount;
        LoadAd();
        return;
    }
    if (ew::ads::AdsSdk* ads = sdk())
        ads->setBannerFailedHandler(view, {});
    AdLoading = false;
    AdCount = 0;
}

void BannerAd::HideAd() {
    AdHideCalled = true;
    AdLoading = false;
    dropView();
}

void BannerAd::onDestroy() {
    dropView();
}

}  // namespace game

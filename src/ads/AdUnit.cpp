/*
 * Keeps a full-screen ad ready by trying a list of unit IDs in order, and starts the next load
 * once one is shown. LoadAd sends a request; its callback reaches answer, which stores the ad or
 * moves on to the next ID. showLoaded presents the stored ad and then reloads. loadSerial_ ties
 * each answer to its request. For rewarded ads the SDK callback only sets a flag, and update runs
 * the reward on a later frame step.
 */
#include "ads/AdUnit.h"

#include "ads/AdsManagerWrapper.h"
#include "platform/ads/AdsSystem.h"
#include "platform/core/Engine.h"

namespace game {

ew::ads::AdsSdk* FullScreenAdUnit::sdk() const {
    return ew::ads::AdsSystem::sdkOf(engine());
}

void FullScreenAdUnit::log(const std::string& text) const {
    if (AdsManagerWrapper* manager = AdsManagerWrapper::Instance())
        manager->Log(text);
}

void FullScreenAdUnit::LoadAd() {
    AdView = {};
    ++loadSerial_;  // any answer still on its way belongs to a replaced load
    if (AdUnitID.empty()) {
        // Nothing to try: the unit stays empty rather than indexing an empty list.
        AdLoading = false;
        AdCount = 0;
        return;
    }
    if (AdCount < 0 || AdCount >= static_cast<int>(AdUnitID.size()))
        AdCount = 0;
    AdLoading = true;
    if (logName_ != nullptr)
        log(std::string(logName_) + " Loading ID Number" + std::to_string(AdCount));
    ew::ads::AdsSdk* ads = sdk();
    if (ads == nullptr)
        return;  // no SDK: the load stays in flight and never answers
    // Captured by value, so that answer can compare it with the serial current when the callback
    // comes.
    const std::uint64_t serial = loadSerial_;
    ew::Ref<FullScreenAdUnit> self(this);
    const auto orientation = ew::ads::ScreenOrientation::Landscape;
    ads->load(
        format_, AdUnitID[static_cast<std::size_t>(AdCount)], ew::ads::AdRequest{},
        [self, serial](ew::ads::FullScreenAd ad, const ew::ads::AdError& error) {
            if (FullScreenAdUnit* unit = self.get())
                unit->answer(serial, ad, error);
        },
        orientation);
}

void FullScreenAdUnit::answer(std::uint64_t serial, ew::ads::FullScreenAd ad,
                              const ew::ads::AdError& error) {
    if (serial != loadSerial_)
        return;
    if (ad) {
        // AdLoading stays true while an ad is held; showLoaded clears it before reloading.
        AdView = ad;
        return;
    }
    if (logName_ != nullptr) {
        log(std::string(logName_) + " failed Loading ID Number" + std::to_string(AdCount) + " " +
            error.message);
    }
    // With three IDs, failures at 0 and 1 each start a load of the next; a failure at 2 ends the
    // pass and resets AdCount to 0.
    if (AdCount < static_cast<int>(AdUnitID.size()) - 1) {
        ++AdCount;
        LoadAd();
    } else {
        AdLoading = false;
        AdCount = 0;
    }
}

bool FullScreenAdUnit::showLoaded(bool setsAdShown, std::function<void()> onReward) {
    bool shown = false;
    if (AdView) {
        if (setsAdShown) {
            if (AdsManagerWrapper* manager = AdsManagerWrapper::Instance())
                manager->AdShown = true;
        }
        AdLoading = false;
        if (ew::ads::AdsSdk* ads = sdk())
            shown = ads->show(AdView, std::move(onReward));
    }
    // True after an ad was taken for showing or a whole pass failed; a load in flight is left
    // alone. It must follow show, as LoadAd clears AdView.
    if (!AdLoading) {
        AdCount = 0;
        LoadAd();
    }
    return shown;
}

void RewardingAdUnit::ShowAd(RewardAction action) {
    // Without a loaded ad, the earlier action is kept.
    if (AdView)
        RewardHandle = std::move(action);
    ew::Ref<RewardingAdUnit> self(this);
    showLoaded(true, [self] {
        if (RewardingAdUnit* unit = self.get())
            unit->isRewarded = true;
    });
}

void RewardingAdUnit::update() {
    if (!isRewarded)
        return;
    // Cleared before the action runs, so one reward runs it once.
    isRewarded = false;
    if (RewardHandle) {
        const RewardAction action = RewardHandle;  // the action may start the next show
        action();
    }
}

}  // namespace game

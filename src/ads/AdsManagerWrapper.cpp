/*
 * Forwards ad requests from the game to the unit of each format and runs the start-up that opens
 * the InitSucceded gate. initialize starts the SDK, whose answer starts OnInitSuccess; that
 * routine passes on consent, staggers the first loads and opens the gate. Direct shows go straight
 * to a unit, while the two handlers first open a countdown panel that carries the caller's action.
 * AdShown links the units: it tells the app-open unit that the app comes back from another ad.
 */
#include "ads/AdsManagerWrapper.h"

#include <string>

#include "ads/AppOpen.h"
#include "ads/BannerAd.h"
#include "ads/Interstitial.h"
#include "ads/Rewarded.h"
#include "ads/RewardedInterPanel.h"
#include "ads/RewardedInterstitial.h"
#include "ads/UnlockCharacterPanel.h"
#include "platform/ads/AdsSystem.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/ui/Graphic.h"

namespace game {

ew::Ref<AdsManagerWrapper> AdsManagerWrapper::instance_;

void AdsManagerWrapper::awake() {
    if (AdsManagerWrapper* other = instance_.get(); other != nullptr && other != this) {
        engine().destroy(object());
        return;
    }
    instance_ = ew::Ref<AdsManagerWrapper>(this);
    engine().dontDestroyOnLoad(object());
}

void AdsManagerWrapper::onDestroy() {
    // Destroying a duplicate must not clear the reference to the surviving manager.
    if (instance_.get() == this)
        instance_.reset();
}

void AdsManagerWrapper::initialize(bool agree) {
    Log("Init Called");
    ew::ads::AdsSdk* sdk = ew::ads::AdsSystem::sdkOf(engine());
    if (sdk == nullptr)
        return;
    // The SDK may answer after this component is gone, so the callback goes through the Ref and
    // checks it first.
    ew::Ref<AdsManagerWrapper> self(this);
    sdk->initialize([self, agree](const std::vector<ew::ads::AdapterStatus>& adapters) {
        for (const ew::ads::AdapterStatus& adapter : adapters) {
            if (adapter.state == ew::ads::AdapterState::NotReady)
                ew::Log::info("Adapter: " + adapter.name + " not ready.");
            else
                ew::Log::info("Adapter: " + adapter.name + " is initialized.");
        }
        if (AdsManagerWrapper* manager = self.get())
            manager->startRoutine(manager->OnInitSuccess(agree));
    });
    if (!testDeviceIds.empty())
        sdk->setRequestConfiguration(ew::ads::RequestConfiguration{testDeviceIds});
}

ew::Routine AdsManagerWrapper::OnInitSuccess(bool agree) {
    Log("Init Success");
    // Consent follows the player's answer of the initialize call that led here.
    if (ew::ads::AdsSdk* sdk = ew::ads::AdsSystem::sdkOf(engine()))
        sdk->setMediationConsent(agree);
    // The loads are staggered in game time: interstitial at 0 s, rewarded at 0.2 s, app-open at
    // 0.4 s. The rewarded interstitial is not among them; the handlers below load it when they
    // find it empty.
    if (Interstitial* inter = _inter.get())
        inter->LoadAd();
    co_await ew::waitGameSeconds(kInitStepSeconds);
    if (Rewarded* rewarded = _rewarded.get())
        rewarded->LoadAd();
    co_await ew::waitGameSeconds(kInitStepSeconds);
    // A return to the foreground during the waits may already have started this load through
    // ShowAd.
    if (AppOpen* appOpen = _appOpen.get(); appOpen != nullptr && !appOpen->AdLoading)
        appOpen->LoadAd();
    // Set even when a unit is missing or its load has not answered, so an open gate does not
    // promise an ad.
    InitSucceded = true;
}

void AdsManagerWrapper::ShowInterstitial() {
    if (!InitSucceded)
        return;
    if (Interstitial* inter = _inter.get())
        inter->ShowAd();
}

bool AdsManagerWrapper::IsInterstitialAvailable() const {
    const Interstitial* inter = _inter.get();
    return InitSucceded && inter != nullptr && inter->IsAdAvailable();
}

// While the gate is closed or the unit is missing, the action is dropped and will not run.
void AdsManagerWrapper::ShowRewardedVideo(RewardAction action) {
    if (!InitSucceded)
        return;
    if (Rewarded* rewarded = _rewarded.get())
        rewarded->ShowAd(std::move(action));
}

bool AdsManagerWrapper::IsRewardedVideoAvailable() const {
    const Rewarded* rewarded = _rewarded.get();
    return InitSucceded && rewarded != nullptr && rewarded->IsAdAvailable();
}

void AdsManagerWrapper::ShowRewardedInterStitial(RewardAction action) {
    if (!InitSucceded)
        return;
    if (RewardedInterstitial* unit = _rewardInter.get())
        unit->ShowAd(std::move(action));
}

void AdsManagerWrapper::ShowRewardedInterStitialHandler(RewardAction action) {
    RewardedInterstitial* unit = _rewardInter.get();
    // Here a loaded ad decides, not the gate. A missing panel still ends the request, without the
    // interstitial fallback.
    if (unit != nullptr && unit->AdView) {
        if (RewardedInterPanel* panel = RewardPanel.get()) {
            // Activation starts the countdown, so the reward has to be in place first.
            panel->Reward = std::move(action);
            panel->object().setActive(true);
        }
        return;
    }
    // Nothing to offer yet: load for the next request and try an interstitial instead; the action
    // is dropped.
    if (unit != nullptr && !unit->AdLoading)
        unit->LoadAd();
    ShowInterstitial();
}

void AdsManagerWrapper::ShowRewardedHandler(RewardAction action) {
    // The rewarded-interstitial unit decides, although the panel leads to a rewarded video.
    RewardedInterstitial* unit = _rewardInter.get();
    if (unit != nullptr && unit->AdView) {
        if (UnlockCharacterPanel* panel = UnlockPanel.get()) {
            panel->Reward = std::move(action);
            panel->object().setActive(true);
        }
        return;
    }
    if (unit != nullptr && !unit->AdLoading)
        unit->LoadAd();
}

void AdsManagerWrapper::ShowBanner(ew::ads::AdPosition position, ew::ads::AdSize size) {
    if (BannerAd* banner = _banner.get())
        banner->ShowAd(position, size);
}

void AdsManagerWrapper::HideBanner() {
    if (!InitSucceded)
        return;
    if (BannerAd* banner = _banner.get())
        banner->HideAd();
}

void AdsManagerWrapper::ShowRectBanner(ew::ads::AdPosition position, ew::ads::AdSize size) {
    if (!InitSucceded)
        return;
    if (BannerAd* banner = _rectBanner.get())
        banner->ShowAd(position, size);
}

void AdsManagerWrapper::HideRectBanner() {
    if (!InitSucceded)
        return;
    if (BannerAd* banner = _rectBanner.get())
        banner->HideAd();
}

void AdsManagerWrapper::ShowAppOpen() {
    if (!InitSucceded)
        return;
    if (AppOpen* appOpen = _appOpen.get())
        appOpen->ShowAd();
    // AppOpen::ShowAd leaves the flag alone, so it is set here; the next foreground return clears
    // it instead of showing another ad.
    AdShown = true;
}

void AdsManagerWrapper::Log(std::string_view text) {
    ew::Log::debug(text);
    // The text is replaced, not appended, so the screen holds the last message only.
    if (ew::ui::Text* element = _log.get())
        element->text = std::string(text);
}

}  // namespace game

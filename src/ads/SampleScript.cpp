/*
 * The handlers here look up the ads manager at every press and forward one call with fixed
 * arguments, so a press without a manager is ignored.
 */
#include "ads/SampleScript.h"

#include "ads/AdsManagerWrapper.h"

namespace game {

namespace {

AdsManagerWrapper* ads() {
    return AdsManagerWrapper::Instance();
}

}  // namespace

void SampleScript::initialize(bool /*agree*/) {
    if (AdsManagerWrapper* a = ads())
        a->initialize(false);  // its own argument is not passed on
}

// The braces pass a value-initialized argument where the ad panels pass their Reward.
void SampleScript::ShowRewardedVideo() {
    if (AdsManagerWrapper* a = ads())
        a->ShowRewardedVideo({});
}

void SampleScript::ShowSmartBanner() {
    if (AdsManagerWrapper* a = ads())
        a->ShowBanner(ew::ads::AdPosition::Top, ew::ads::AdSize::SmartBanner());
}

// The rectangle sits at the bottom right while the smart banner takes the top, and each has its
// own hide call.
void SampleScript::ShowRectBanner() {
    if (AdsManagerWrapper* a = ads())
        a->ShowRectBanner(ew::ads::AdPosition::BottomRight, ew::ads::AdSize::MediumRectangle());
}

void SampleScript::HideRectBanner() {
    if (AdsManagerWrapper* a = ads())
        a->HideRectBanner();
}

void SampleScript::HideBanner() {
    if (AdsManagerWrapper* a = ads())
        a->HideBanner();
}

void SampleScript::ShowAppOpen() {
    if (AdsManagerWrapper* a = ads())
        a->ShowAppOpen();
}

}  // namespace game

#pragma once
// The one entry point through which the game shows ads. It owns one unit per format and the
// two countdown panels, initializes the SDK after the consent answer and forwards every show,
// hide and availability request to the right unit, behind one gate: InitSucceded, set about
// 0.4 s of game time after the SDK reports that it is ready. ShowBanner alone works before.
//
// Callers reach it only through AdsManagerWrapper::Instance(), null while there is no manager;
// a missing unit or panel makes the step that needs it do nothing. The first manager object
// survives every scene load; a later one removes itself when it is created.
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdUnit.h"
#include "platform/ads/AdTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew::ui {
class Text;
}

namespace game {

class Interstitial;
class Rewarded;
class BannerAd;
class AppOpen;
class RewardedInterstitial;
class RewardedInterPanel;
class UnlockCharacterPanel;

class AdsManagerWrapper : public ew::Component {
  public:
    static constexpr double kInitStepSeconds = 0.2;  // game time between the start-up loads
    static constexpr int kScreenWidth = 1280;        // reference px, for adaptiveSize

    static AdsManagerWrapper* Instance() { return instance_.get(); }

    ew::Ref<Interstitial> _inter;
    ew::Ref<Rewarded> _rewarded;
    ew::Ref<BannerAd> _banner;
    ew::Ref<BannerAd> _rectBanner;
    ew::Ref<AppOpen> _appOpen;
    ew::Ref<RewardedInterstitial> _rewardInter;
    ew::Ref<RewardedInterPanel> RewardPanel;    // inactive at start
    ew::Ref<UnlockCharacterPanel> UnlockPanel;  // inactive at start
    bool InitSucceded = false;                  // never set back to false
    bool AdShown = false;  // a full-screen ad has just been shown; the app-open unit clears it
    std::vector<std::string> testDeviceIds;
    ew::ads::AdSize adaptiveSize = ew::ads::AdSize::landscapeAnchoredAdaptive(kScreenWidth);
    ew::Ref<ew::ui::Text> _log;  // optional on-screen debug text

    void initialize(bool agree);

    void ShowInterstitial();
    bool IsInterstitialAvailable() const;
    void ShowRewardedVideo(RewardAction action);
    bool IsRewardedVideoAvailable() const;
    void ShowRewardedInterStitial(RewardAction action);
    void ShowRewardedInterStitialHandler(RewardAction action);
    void ShowRewardedHandler(RewardAction action);
    void ShowBanner(ew::ads::AdPosition position, ew::ads::AdSize size);
    void HideBanner();
    void ShowRectBanner(ew::ads::AdPosition position, ew::ads::AdSize size);
    void HideRectBanner();
    void ShowAppOpen();
    void Log(std::string_view text);

    void awake() override;
    void onDestroy() override;

  private:
    ew::Routine OnInitSuccess(bool agree);

    static ew::Ref<AdsManagerWrapper> instance_;
};

}  // namespace game

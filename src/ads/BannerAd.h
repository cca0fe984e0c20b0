#pragma once
// A banner unit: one banner view at a time. A show is accepted only while hidden; the view
// loads through the ids in order and stays on screen until HideAd.
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/core/Component.h"

namespace ew::ads {
class AdsSdk;
}

namespace game {

class BannerAd : public ew::Component {
  public:
    ew::ads::BannerView AdView;
    std::vector<std::string> AdUnitID;
    int AdCount = 0;
    bool AdLoading = false;  // loading or on screen
    ew::ads::AdSize BannerSize = ew::ads::AdSize::SmartBanner();
    ew::ads::AdPosition BannerPos = ew::ads::AdPosition::Top;
    bool AdHideCalled = false;

    void ShowAd(ew::ads::AdPosition position, ew::ads::AdSize size);
    void HideAd();
    void LoadAd();

    void onDestroy() override;

  private:
    void AdLoaded(ew::ads::BannerView view);
    void AdFailedtoLoad(ew::ads::BannerView view, const ew::ads::AdError& error);
    ew::ads::AdsSdk* sdk() const;
    void dropView();
};

}  // namespace game

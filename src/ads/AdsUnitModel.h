#pragma once
// One list of ad unit ids per format, as a remote "AdIds" text could carry them. Nothing fills
// or reads it yet: the units keep the lists their scene sets.
#include <string>
#include <vector>

namespace game {

struct AdsUnitModel {
    std::vector<std::string> _inter;
    std::vector<std::string> _rewarded;
    std::vector<std::string> _banner;
    std::vector<std::string> _rectBanner;
    std::vector<std::string> _appOpen;
    std::vector<std::string> _rewardInter;
};

}  // namespace game

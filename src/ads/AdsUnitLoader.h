#pragma once
// Holds an id record and the raw id text it would come from. Its start and ReteriveAdIds do
// nothing: the ids of the units come from the scene.
#include <string>

#include "ads/AdsUnitModel.h"
#include "platform/core/Component.h"

namespace game {

class AdsUnitLoader : public ew::Component {
  public:
    AdsUnitModel _model;
    std::string AdsIdsData;

    void start() override {}
    void ReteriveAdIds() {}
};

}  // namespace game

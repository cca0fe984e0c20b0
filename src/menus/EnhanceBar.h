#pragma once
// A stat bar on an upgrade card: once the card on show is bought, the red bar (child 0) takes
// the green bar's fill and the bar stays so for good.
#include <string>

#include "platform/core/Component.h"

namespace ew::ui {
class Image;
}

namespace game {

class DragonUpgradeScript;

class EnhanceBar : public ew::Component {
  public:
    bool enhanced = false;
    ew::Ref<ew::ui::Image> GreenBar;
    ew::Ref<ew::ui::Image> RedBar;

    void start() override;
    void update() override;

  private:
    ew::Ref<DragonUpgradeScript> store_;
    int keyIndex_ = -1;  // the card whose key is in key_
    std::string key_;
};

}  // namespace game

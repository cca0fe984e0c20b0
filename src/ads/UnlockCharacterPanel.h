#pragma once
// Before a rewarded video; its decline just closes it. See CountdownAdPanel.
#include "ads/CountdownAdPanel.h"

namespace game {

class UnlockCharacterPanel : public CountdownAdPanel {
  protected:
    void requestAd() override;
};

}  // namespace game

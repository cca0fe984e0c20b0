#pragma once
// The upgrade store: a row of cards, one on show, stepped through with forward and back. A card
// is available once the keeper's experience reaches its requirement (decided once, when the
// store starts) and can be bought once for its coins; "upgraded" + the card index records it.
//
// Card layout: child 0 is the upgrade button with the cost text as its child 0; child 1 is the
// experience lock.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace ew::ui {
class Text;
}

namespace game {

class DragonUpgradeScript : public ew::Component {
  public:
    static inline const std::string Upgraded = "upgraded";
    static std::string upgradedKey(int index) { return Upgraded + std::to_string(index); }

    std::vector<int> RequiredCoins{50, 70, 80, 100};
    std::vector<int> RequiredXP{100, 200, 300, 400};
    std::vector<ew::Ref<ew::Object>> UpdateObjects;
    int currentindex = 0;
    ew::Ref<ew::ui::Text> CoinText;
    ew::Ref<ew::ui::Text> XpText;

    void start() override;

    void onForward();
    void onBack();
    void UpgradeDragon(int num);
    // Ends the card before the one on show after its animation. There is none before card 0:
    // then nothing happens.
    void disableCard();

  private:
    void showCard(int index);
    void applyCardState();
    ew::Object* card(int index) const;
};

}  // namespace game

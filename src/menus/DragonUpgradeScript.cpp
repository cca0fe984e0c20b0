/*
 * Pages through upgrade cards one at a time and sells the shown one for coins. currentindex links
 * the card, its price in RequiredCoins and its saved upgradedKey(). start() sorts the cards by
 * experience into available and locked, and paging goes through showCard(), which has
 * applyCardState() read from the store what is bought or too dear.
 */
#include "menus/DragonUpgradeScript.h"

#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "platform/anim/Animator.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace game {

namespace {

// Relies on the card's layout: the button is child 0 of the card, and the cost text is child 0 of
// that button.
ew::ui::Button* upgradeButton(ew::Object* card) {
    ew::Object* b = card != nullptr ? card->childOrNull(0) : nullptr;
    return b != nullptr ? b->getComponent<ew::ui::Button>() : nullptr;
}

ew::Object* costText(ew::Object* card) {
    ew::Object* b = card != nullptr ? card->childOrNull(0) : nullptr;
    return b != nullptr ? b->childOrNull(0) : nullptr;
}

void setActive(ew::Object* o, bool active) {
    if (o != nullptr)
        o->setActive(active);
}

void setText(const ew::Ref<ew::ui::Text>& text, int value) {
    if (ew::ui::Text* t = text.get())
        t->text = std::to_string(value);
}

}  // namespace

// An index outside the list gives null, which the helpers above accept, so callers need no range
// check.
ew::Object* DragonUpgradeScript::card(int index) const {
    if (index < 0 || index >= static_cast<int>(UpdateObjects.size()))
        return nullptr;
    return UpdateObjects[static_cast<std::size_t>(index)].get();
}

void DragonUpgradeScript::start() {
    // All cards go off first, so that one alone is visible once the first is switched on below.
    for (const auto& c : UpdateObjects)
        setActive(c.get(), false);
    if (const XPManagerScript* keeper = XPManagerScript::instance()) {
        for (std::size_t i = 0; i < RequiredXP.size(); ++i) {
            ew::Object* c = card(static_cast<int>(i));
            if (c == nullptr)
                continue;
            // Reaching the required experience exactly is enough: with 100 required, 100 shows the
            // button and 99 shows child 1 in its place.
            const bool available = keeper->currentXP >= RequiredXP[i];
            setActive(c->childOrNull(0), available);
            setActive(c->childOrNull(1), !available);
            if (available && i < RequiredCoins.size()) {
                if (ew::Object* cost = costText(c)) {
                    if (auto* t = cost->getComponent<ew::ui::Text>())
                        t->text = "Cost: " + std::to_string(RequiredCoins[i]);
                }
            }
        }
    }
    setActive(card(0), true);
    ew::SettingsStore& store = ew::settings();
    setText(CoinText, store.getInt(GameConstants::TotalCoins, 0));
    setText(XpText, store.getInt(GameConstants::TotalXP, 0));
    applyCardState();
}

// This only switches things off; no step here makes a button interactable again.
void DragonUpgradeScript::applyCardState() {
    ew::Object* c = card(currentindex);
    ew::ui::Button* button = upgradeButton(c);
    ew::SettingsStore& store = ew::settings();
    if (store.getInt(upgradedKey(currentindex), 0) != 0) {
        if (button != nullptr)
            button->interactable = false;
        setActive(costText(c), false);
    }
    // A negative index becomes a huge unsigned value and so fails the size check below.
    const std::size_t i = static_cast<std::size_t>(currentindex);
    // At equality the button stays off here, while UpgradeDragon would accept the balance.
    if (i < RequiredCoins.size() &&
        RequiredCoins[i] >= store.getInt(GameConstants::TotalCoins, 0) && button != nullptr) {
        button->interactable = false;
    }
}

void DragonUpgradeScript::showCard(int index) {
    // The old card goes off before the new one comes on. With a single card both are the same
    // object, and the reverse order would leave it hidden.
    setActive(card(currentindex), false);
    currentindex = index;
    setActive(card(currentindex), true);
    applyCardState();
}

void DragonUpgradeScript::onForward() {
    const int n = static_cast<int>(UpdateObjects.size());
    if (n == 0)
        return;
    // Wraps at the end: with four cards, index 3 leads to 0, and onBack() leads from 0 to 3.
    int next = currentindex + 1;
    if (next >= n)
        next = 0;
    showCard(next);
}

void DragonUpgradeScript::onBack() {
    const int n = static_cast<int>(UpdateObjects.size());
    if (n == 0)
        return;
    int next = currentindex - 1;
    if (next < 0)
        next = n - 1;
    showCard(next);
}

void DragonUpgradeScript::UpgradeDragon(int num) {
    // num only has to lie between 0 and 3; the card that is bought is the one at currentindex.
    if (num < 0 || num > 3)
        return;
    const std::size_t i = static_cast<std::size_t>(currentindex);
    if (i >= RequiredCoins.size())
        return;
    ew::SettingsStore& store = ew::settings();
    const int coins = store.getInt(GameConstants::TotalCoins, 0);
    if (coins < RequiredCoins[i])
        return;
    {
        // The card and its price together: a crash never keeps one without the other.
        ew::SettingsStore::Batch batch(store);
        store.setInt(upgradedKey(currentindex), 1);
        // The check above keeps this from going below 0: 500 coins and a price of 200 leave 300.
        store.setInt(GameConstants::TotalCoins, coins - RequiredCoins[i]);
    }
    setText(CoinText, coins - RequiredCoins[i]);
    ew::Object* c = card(currentindex);
    if (ew::ui::Button* button = upgradeButton(c))
        button->interactable = false;
    setActive(costText(c), false);
}

void DragonUpgradeScript::disableCard() {
    // At index 0 this asks for card -1, gets null and stops; unlike onBack() it does not wrap to
    // the last card.
    ew::Object* before = card(currentindex - 1);
    if (before == nullptr)
        return;
    if (auto* anim = before->getComponent<ew::Animator>())
        anim->setEnabled(false);
    before->setActive(false);
}

}  // namespace game

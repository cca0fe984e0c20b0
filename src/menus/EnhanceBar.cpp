/*
 * Watches the settings store each frame until the card on show is recorded as bought, then copies
 * the green bar's fill to the red bar once and stops looking.
 */
#include "menus/EnhanceBar.h"

#include "menus/DragonUpgradeScript.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"

namespace game {

void EnhanceBar::start() {
    ew::Object* red = object().childOrNull(0);
    RedBar = red != nullptr ? red->getComponent<ew::ui::Image>() : nullptr;
    GreenBar = object().getComponent<ew::ui::Image>();
    store_ = object().getComponentInParent<DragonUpgradeScript>();
}

void EnhanceBar::update() {
    if (enhanced)
        return;
    const DragonUpgradeScript* store = store_.get();
    if (store == nullptr)
        return;
    // The key string is rebuilt only when the card index changes; the initial -1 forces it on the
    // first pass.
    if (keyIndex_ != store->currentindex) {
        keyIndex_ = store->currentindex;
        key_ = DragonUpgradeScript::upgradedKey(keyIndex_);
    }
    if (ew::settings().getInt(key_, 0) != 1)
        return;
    if (RedBar && GreenBar)
        RedBar->setFillAmount(GreenBar->fillAmount());
    enhanced = true;
}

}  // namespace game

/*
 * Draws the level buttons from the stored count of unlocked levels and raises that count by one
 * when a rewarded video pays out. The count in the settings store links the two halves:
 * SetLevelsUI reads it, and UnlockLockedLevelCallBack writes it before asking for a redraw.
 * WatchVideo chooses between playing the video and showing a short notice that there is none.
 */
#include "menus/LevelSelectionScript.h"

#include <string>

#include "game_state/GameConstants.h"
#include "menus/MenuAds.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace game {

namespace {

constexpr ew::Color kUnlocked{1, 1, 1, 1};
constexpr ew::Color kLocked{0.5f, 0.5f, 0.5f, 1};

}  // namespace

void LevelSelectionScript::SetLevelsUI() {
    for (std::size_t i = 0; i < LevelImages.size(); ++i) {
        ew::Object* level = LevelImages[i].get();
        if (level == nullptr)
            continue;
        const int unlocked = ew::settings().getInt(GameConstants::UnlockedLevels, 0);
        // The stored value is a count while i starts at 0: with 3 unlocked, indexes 0, 1 and 2 are
        // open and index 3 is locked.
        const bool open = static_cast<int>(i) < unlocked;
        if (auto* image = level->getComponent<ew::ui::Image>())
            image->color = open ? kUnlocked : kLocked;
        if (auto* button = level->getComponent<ew::ui::Button>())
            button->interactable = open;
        if (ew::Object* lock = level->childOrNull(0))
            lock->setActive(!open);
    }
}

void LevelSelectionScript::OpenLevelUnlockPanel() {
    if (ew::Object* panel = watchVideoToUnlockPanel.get())
        panel->setActive(true);
}

void LevelSelectionScript::WatchVideo() {
    // With no ads manager the tap has no effect at all; the notice is kept for a manager that has
    // no video ready.
    if (!menu_ads::managerExists())
        return;
    if (menu_ads::isRewardedVideoAvailable()) {
        ew::Ref<LevelSelectionScript> self(this);
        menu_ads::showRewardedVideo([self] { UnlockLockedLevelCallBack(self); });
        return;
    }
    noVideoTextCoroutine = startRoutine(ShowNoVideText());
}

void LevelSelectionScript::UnlockLockedLevelCallBack(const ew::Ref<LevelSelectionScript>& screen) {
    ew::SettingsStore& store = ew::settings();
    const int value = store.getInt(GameConstants::UnlockedLevels, 0) + 1;
    store.setInt(GameConstants::UnlockedLevels, value);
    ew::Log::info("value is : " + std::to_string(value));
    store.flush();
    if (LevelSelectionScript* s = screen.get()) {
        s->SetLevelsUI();
        if (ew::Object* panel = s->watchVideoToUnlockPanel.get())
            panel->setActive(false);
    }
}

ew::Routine LevelSelectionScript::ShowNoVideText() {
    if (ew::Object* text = noVideoText.get())
        text->setActive(true);
    co_await ew::waitGameSeconds(kNoVideoSeconds);
    // The reference is read again after the wait, since the text may have been destroyed in the
    // meantime.
    if (ew::Object* text = noVideoText.get())
        text->setActive(false);
    stopRoutine(noVideoTextCoroutine);
}

}  // namespace game

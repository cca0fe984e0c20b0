/*
 * Compares the local clock with one saved time when the scene starts. A missing or unreadable time
 * only starts the count, and a greater day opens the panel, pays the coins and saves the new time.
 */
#include "menus/DailyRewardNew.h"

#include "game_state/GameConstants.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"

namespace game {

std::optional<ew::DateTime> DailyRewardNew::readSaved(std::string_view text) {
    if (auto t = ew::parseIsoDateTime(text))
        return t;
    return ew::parseDateTime(text);
}

void DailyRewardNew::start() {
    DateTimeNow = ew::clock().localNow();
    ew::SettingsStore& store = ew::settings();
    if (!store.hasKey(kLastDateTime)) {
        store.setString(kLastDateTime, ew::formatIsoDateTime(DateTimeNow));
        return;
    }
    const std::string saved = store.getString(kLastDateTime, "");
    const std::optional<ew::DateTime> last = readSaved(saved);
    if (!last) {
        ew::Log::warning("daily reward: cannot read the saved \"LastDateTime\" '" + saved +
                         "'; starting the count again from now");
        store.setString(kLastDateTime, ew::formatIsoDateTime(DateTimeNow));
        return;
    }
    DateTimeLast = *last;
    // The saved time stays untouched here, so it keeps marking the last gift. Saved on day 6,
    // another start on day 6 ends at this line, while one on day 7 pays.
    if (DateTimeNow.day <= DateTimeLast.day)
        return;
    if (ew::Object* panel = DailyRwdPanel.get())
        panel->setActive(true);
    {
        // The gift and its date together, so it is given once whatever happens.
        ew::SettingsStore::Batch batch(store);
        store.setInt(GameConstants::TotalCoins,
                     store.getInt(GameConstants::TotalCoins, 0) + kGiftCoins);
        store.setString(kLastDateTime, ew::formatIsoDateTime(DateTimeNow));
    }
    ew::Log::info("<color=green>GiveReward</color>");
}

}  // namespace game

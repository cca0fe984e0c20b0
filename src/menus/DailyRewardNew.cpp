#include "menus/DailyRewardNew.h"

#include <charconv>
#include <cstdio>

#include "game_state/GameConstants.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"

namespace game {

namespace {

bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size())
        return false;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
    }
    return std::from_chars(s.data() + at, s.data() + at + n, out).ec == std::errc();
}

std::optional<ew::DateTime> parseIso(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SS, exactly.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':')
        return std::nullopt;
    ew::DateTime t;
    if (!digits(s, 0, 4, t.year) || !digits(s, 5, 2, t.month) || !digits(s, 8, 2, t.day) ||
        !digits(s, 11, 2, t.hour) || !digits(s, 14, 2, t.minute) || !digits(s, 17, 2, t.second))
        return std::nullopt;
    if (!ew::isValid(t))
        return std::nullopt;
    return t;
}

}  // namespace

std::string DailyRewardNew::formatIso(const ew::DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::optional<ew::DateTime> DailyRewardNew::readSaved(std::string_view text) {
    if (auto t = parseIso(text))
        return t;
    return ew::parseDateTime(text);
}

void DailyRewardNew::start() {
    DateTimeNow = ew::clock().localNow();
    ew::SettingsStore& store = ew::settings();
    if (!store.hasKey(kLastDateTime)) {
        store.setString(kLastDateTime, formatIso(DateTimeNow));
        return;
    }
    const std::string saved = store.getString(kLastDateTime, "");
    const std::optional<ew::DateTime> last = readSaved(saved);
    if (!last) {
        ew::Log::warning("daily reward: cannot read the saved \"LastDateTime\" '" + saved +
                         "'; starting the count again from now");
        store.setString(kLastDateTime, formatIso(DateTimeNow));
        return;
    }
    DateTimeLast = *last;
    if (DateTimeNow.day <= DateTimeLast.day)
        return;
    if (ew::Object* panel = DailyRwdPanel.get())
        panel->setActive(true);
    store.setInt(GameConstants::TotalCoins,
                 store.getInt(GameConstants::TotalCoins, 0) + kGiftCoins);
    store.setString(kLastDateTime, formatIso(DateTimeNow));
    ew::Log::info("<color=green>GiveReward</color>");
}

}  // namespace game

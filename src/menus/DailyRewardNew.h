#pragma once
// 50 coins once a day, when the scene that carries it starts: a gift comes when today's day of
// the month is greater than that of the last gift (months and years are not compared), and only
// then does the saved time move on. "LastDateTime" is written as ISO 8601 local time
// ("2025-03-06T09:00:00") and read in that form first, then in the platform's default form. A
// text that reads in neither counts as a first start: rewritten, no gift, a warning logged.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/services/Clock.h"

namespace game {

class DailyRewardNew : public ew::Component {
  public:
    static constexpr int kGiftCoins = 50;
    static inline const char* const kLastDateTime = "LastDateTime";

    ew::Ref<ew::Object> DailyRwdPanel;  // inactive at start
    ew::DateTime DateTimeLast;
    ew::DateTime DateTimeNow;

    void start() override;

    // ISO 8601 first, then the platform's default form.
    static std::optional<ew::DateTime> readSaved(std::string_view text);
};

}  // namespace game

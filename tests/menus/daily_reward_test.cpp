/*
 * Starts the daily reward component under a hand-set clock and checks whether it adds 50 coins and
 * which date it stores. The gift depends on the day number of the saved date against that of the
 * current one, without regard to the month. The clock and the saved date must be in place before
 * the engine's step, since the component does its work when it starts.
 */
#include "MenuFixture.h"
#include "menus/DailyRewardNew.h"
#include "platform/services/Clock.h"

namespace game::test {
namespace {

struct GiftCase {
    const char* name;
    const char* saved;  // nullptr: never saved
    ew::DateTime now;
    bool gift;
    // Equals the old date when a readable one earns no gift; otherwise it is the current time,
    // also for a first start or an unreadable date, which store it without giving coins.
    const char* savedAfter;
};

// GoogleTest finds this function by its parameter type and prints the case's name in place of its
// raw bytes.
void PrintTo(const GiftCase& c, std::ostream* os) {
    *os << c.name;
}

class DailyRewardTest : public MenuTest, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(DailyRewardTest, GivesOnALaterDayOfTheMonthOnly) {
    const GiftCase& c = GetParam();
    ew::ManualClock clock(c.now);
    ew::ScopedClock scoped(clock);
    if (c.saved != nullptr)
        t.settings().setString("LastDateTime", c.saved);
    t.settings().setInt("coins", 10);
    ew::Object& panel = element("DailyRwdPanel");
    // Hidden beforehand, so that an active panel after the step can only come from the gift.
    panel.setActive(false);
    auto& reward = t.make("DailyReward").addComponent<DailyRewardNew>();
    reward.DailyRwdPanel = panel;
    t.step();
    EXPECT_EQ(panel.activeSelf(), c.gift);
    EXPECT_EQ(saved("coins"), c.gift ? 60 : 10);
    EXPECT_EQ(t.settings().getString("LastDateTime"), c.savedAfter);
    EXPECT_EQ(t.log().containsSubstring("GiveReward"), c.gift);
}

// From 28 February to 3 March the day number falls from 28 to 3, so nothing is given and the old
// date stays; on 29 March, 29 is above 28 and the gift comes. From 5 March to 6 April, 6 is above
// 5, so one gift is given.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyRewardTest,
    ::testing::Values(
        GiftCase{"FirstStart", nullptr, {2025, 3, 6, 9, 0, 0}, false, "2025-03-06T09:00:00"},
        GiftCase{
            "SameDay", "2025-03-05T08:00:00", {2025, 3, 5, 22, 0, 0}, false, "2025-03-05T08:00:00"},
        GiftCase{
            "NextDay", "2025-03-05T08:00:00", {2025, 3, 6, 7, 30, 0}, true, "2025-03-06T07:30:00"},
        GiftCase{"NextMonthLaterDay",
                 "2025-03-05T08:00:00",
                 {2025, 4, 6, 7, 0, 0},
                 true,
                 "2025-04-06T07:00:00"},
        GiftCase{
            "MonthEnd", "2025-02-28T08:00:00", {2025, 3, 3, 9, 0, 0}, false, "2025-02-28T08:00:00"},
        GiftCase{"MonthEndThen29th",
                 "2025-02-28T08:00:00",
                 {2025, 3, 29, 9, 0, 0},
                 true,
                 "2025-03-29T09:00:00"},
        GiftCase{"PlatformForm",
                 "03/05/2025 10:00:00",
                 {2025, 3, 6, 9, 0, 0},
                 true,
                 "2025-03-06T09:00:00"},
        GiftCase{
            "Unreadable", "6 mars 2025", {2025, 3, 30, 9, 0, 0}, false, "2025-03-30T09:00:00"}));

TEST_F(MenuTest, TheDailyGiftIsOneCommit) {
    ew::ManualClock clock({2025, 3, 6, 7, 30, 0});
    ew::ScopedClock scoped(clock);
    FileSettings file;
    file.store->setString("LastDateTime", "2025-03-05T08:00:00");
    file.store->setInt("coins", 10);
    file.commits();
    t.make("DailyReward").addComponent<DailyRewardNew>();
    t.step();
    EXPECT_EQ(file.commits(), 1);
    EXPECT_EQ(file.store->getInt("coins"), 60);
    EXPECT_EQ(file.store->getString("LastDateTime"), "2025-03-06T07:30:00");
}

TEST_F(MenuTest, AnUnreadableLastGiftCountsAsAFirstStartWithAWarning) {
    ew::ManualClock clock({2025, 3, 30, 9, 0, 0});
    ew::ScopedClock scoped(clock);
    // The shape is right but month 13 does not exist, so the date must be refused by its value and
    // not only by its form.
    t.settings().setString("LastDateTime", "2025-13-01T00:00:00");
    t.make("DailyReward").addComponent<DailyRewardNew>();
    t.step();
    EXPECT_EQ(t.log().countAtLevel(ew::LogLevel::Warning), 1);
    EXPECT_EQ(t.settings().getString("LastDateTime"), "2025-03-30T09:00:00");
    EXPECT_EQ(saved("coins", 0), 0);
}

TEST_F(MenuTest, SeveralStartsOnTheSameLaterDayGiveOnce) {
    ew::ManualClock clock({2025, 3, 6, 9, 0, 0});
    ew::ScopedClock scoped(clock);
    t.settings().setString("LastDateTime", "2025-03-05T09:00:00");
    for (int i = 0; i < 3; ++i) {
        t.make("DailyReward").addComponent<DailyRewardNew>();
        t.step();
        // The starts fall at 9, 10 and 11 o'clock on the 6th. The first stores that day, so the
        // others compare 6 with 6 and the coins stay at 50.
        clock.advance(3600);
    }
    EXPECT_EQ(saved("coins", 0), 50);
}

}  // namespace
}  // namespace game::test

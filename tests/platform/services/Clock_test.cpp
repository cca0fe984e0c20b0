/*
 * Checks the calendar arithmetic, the conversion to and from Unix seconds, the text format and the
 * replaceable clock that the program reads its time from. Most tests use ManualClock or plain
 * DateTime values, so their results do not depend on when or where they run. Only the system clock
 * test reads real time, and it brackets its readings to allow for seconds passing between them.
 * The process-wide clock and time zone are put back by the tests that change them.
 */
#include "platform/services/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/services/ScratchDir.h"

namespace ew {

// GoogleTest finds this printer through the namespace of DateTime, so it has to stay in ew and
// outside the unnamed namespace; otherwise failures would not show readable dates.
void PrintTo(const DateTime& t, std::ostream* os) {
    *os << formatDateTime(t);
}

namespace {

struct RolloverCase {
    const char* name;
    DateTime start;
    // In seconds; negative values move the clock backwards.
    std::int64_t advance;
    DateTime expected;
};

TEST(ManualClock, AdvanceRollsOverDaysMonthsYearsAndLeapDays) {
    constexpr std::int64_t kDay = 86400;
    // Each row crosses one kind of boundary. In the last, six days from 28 January use three to
    // reach the 31st and three more to arrive at 3 February.
    const RolloverCase cases[] = {
        {"next second", {2026, 12, 22, 20, 18, 0}, 1, {2026, 12, 22, 20, 18, 1}},
        {"midnight", {2026, 12, 22, 23, 59, 59}, 1, {2026, 12, 23, 0, 0, 0}},
        {"30-day month", {2026, 4, 30, 12, 0, 0}, kDay, {2026, 5, 1, 12, 0, 0}},
        {"31-day month", {2026, 1, 31, 12, 0, 0}, kDay, {2026, 2, 1, 12, 0, 0}},
        {"new year", {2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 0, 0, 0}},
        {"leap year has Feb 29", {2024, 2, 28, 8, 0, 0}, kDay, {2024, 2, 29, 8, 0, 0}},
        {"common year skips it", {2025, 2, 28, 8, 0, 0}, kDay, {2025, 3, 1, 8, 0, 0}},
        {"century is common", {2100, 2, 28, 0, 0, 0}, kDay, {2100, 3, 1, 0, 0, 0}},
        {"fourth century is leap", {2000, 2, 28, 0, 0, 0}, kDay, {2000, 2, 29, 0, 0, 0}},
        {"backwards into Feb 29", {2024, 3, 1, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 59}},
        {"backwards into last year", {2027, 1, 1, 0, 0, 0}, -1, {2026, 12, 31, 23, 59, 59}},
        {"a leap year's 366 days", {2024, 1, 1, 0, 0, 0}, 366 * kDay, {2025, 1, 1, 0, 0, 0}},
        {"before 1970", {1970, 1, 1, 0, 0, 0}, -1, {1969, 12, 31, 23, 59, 59}},
        {"28th to 3rd of next month", {2026, 1, 28, 9, 0, 0}, 6 * kDay, {2026, 2, 3, 9, 0, 0}},
    };
    for (const RolloverCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(c.start);
        clock.advance(c.advance);
        EXPECT_EQ(clock.localNow(), c.expected);
        EXPECT_EQ(clock.utcNow(), c.expected);  // offset 0
    }
}

TEST(ManualClock, UtcOffsetSeparatesLocalFromUtc) {
    ManualClock clock;
    // The time given is local and the offset is what local time is ahead of UTC, so 20:18 at 3600
    // seconds is 19:18 UTC.
    clock.set({2026, 12, 22, 20, 18, 0}, 3600);
    EXPECT_EQ(clock.localNow(), (DateTime{2026, 12, 22, 20, 18, 0}));
    EXPECT_EQ(clock.utcNow(), (DateTime{2026, 12, 22, 19, 18, 0}));
    // Counted from the UTC time: 1767225600 for the start of 2026, plus 355 days of 86400, plus
    // 69480 for 19:18.
    EXPECT_EQ(clock.unixSeconds(), 1797967080);
    EXPECT_EQ(clock.utcOffsetSeconds(), 3600);

    // Half past midnight local in UTC+1 is still the previous day in UTC.
    clock.set({2027, 1, 1, 0, 30, 0}, 3600);
    EXPECT_EQ(clock.utcNow(), (DateTime{2026, 12, 31, 23, 30, 0}));
    // West of UTC the offset is negative, so 23:00 at -5 hours is already 04:00 on the next day in
    // UTC.
    clock.set({2026, 6, 1, 23, 0, 0}, -5 * 3600);
    EXPECT_EQ(clock.utcNow(), (DateTime{2026, 6, 2, 4, 0, 0}));
}

TEST(UnixSeconds, MatchKnownInstantsBothWays) {
    // The rows include a negative value for a date before 1970 and 2147483648, the first second
    // that no longer fits a signed 32-bit integer.
    const std::pair<DateTime, std::int64_t> cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{2026, 1, 1, 0, 0, 0}, 1767225600},
        {{1900, 1, 1, 0, 0, 0}, -2208988800},
        {{2038, 1, 19, 3, 14, 8}, 2147483648},
    };
    for (const auto& [t, seconds] : cases) {
        SCOPED_TRACE(formatDateTime(t));
        EXPECT_EQ(toUnixSeconds(t), seconds);
        EXPECT_EQ(fromUnixSeconds(seconds), t);
    }
    // Out-of-range fields roll over rather than being rejected.
    EXPECT_EQ(fromUnixSeconds(toUnixSeconds({2026, 13, 1, 0, 0, 0})), (DateTime{2027, 1, 1}));
    // Month 0 counts as the month before January, so it lands in December of the year before.
    EXPECT_EQ(fromUnixSeconds(toUnixSeconds({2026, 0, 1, 0, 0, 0})), (DateTime{2025, 12, 1}));
    // 2025 has no 29 February, so the extra day runs on into March.
    EXPECT_EQ(fromUnixSeconds(toUnixSeconds({2025, 2, 29, 0, 0, 0})), (DateTime{2025, 3, 1}));
}

TEST(ClockAccess, DefaultsToSystemClockAndScopesRestoreInOrder) {
    EXPECT_NE(dynamic_cast<SystemClock*>(&clock()), nullptr);
    ManualClock a({2026, 5, 1, 0, 0, 0});
    ManualClock b({2030, 5, 1, 0, 0, 0});
    {
        ScopedClock useA(a);
        EXPECT_EQ(&clock(), &a);
        {
            ScopedClock useB(b);
            EXPECT_EQ(clock().localNow().year, 2030);
        }
        // Leaving the inner scope must bring back the clock that was active before it, which is a
        // and not the default.
        EXPECT_EQ(&clock(), &a);
    }
    EXPECT_NE(dynamic_cast<SystemClock*>(&clock()), nullptr);

    setClock(&b);
    EXPECT_EQ(&clock(), &b);
    // Null selects the system clock again. Without this the process would keep a pointer to b
    // after the test has ended.
    setClock(nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(&clock()), nullptr);
}

TEST(SystemClock, LocalTimeFollowsTheTimeZone) {
    {
        // Five hours east of UTC, no daylight saving.
        test::ScopedEnv tz("TZ", "XYZ-5");
        // The C library caches the zone, so tzset() makes it read the changed TZ.
        tzset();
        SystemClock system;
        // The readings before and after enclose the two calls, so the test still holds if a second
        // ticks over in between.
        const std::int64_t before = system.unixSeconds();
        const DateTime utc = system.utcNow();
        const DateTime local = system.localNow();
        const std::int64_t after = system.unixSeconds();
        const std::int64_t utcSeconds = toUnixSeconds(utc);
        EXPECT_GE(utcSeconds, before);
        EXPECT_LE(utcSeconds, after);
        const std::int64_t shift = toUnixSeconds(local) - utcSeconds;
        EXPECT_GE(shift, 5 * 3600);
        // The local time is read after the UTC time, so the shift may exceed 18000 by the seconds
        // that passed; one more is allowed as slack.
        EXPECT_LE(shift, 5 * 3600 + (after - before) + 1);
    }
    // This has to come after the block, once the guard has put TZ back.
    tzset();  // back to the zone of the environment
}

TEST(DateTimeText, FormatAndParseRoundTrip) {
    // Fields are month first and padded with zeros, the year to four digits. The last two rows are
    // the smallest and largest years that fit the format.
    const std::pair<DateTime, const char*> cases[] = {
        {{2026, 12, 22, 20, 18, 0}, "12/22/2026 20:18:00"},
        {{2026, 1, 5, 7, 3, 9}, "01/05/2026 07:03:09"},
        {{2024, 2, 29, 23, 59, 59}, "02/29/2024 23:59:59"},
        {{2000, 2, 29, 0, 0, 0}, "02/29/2000 00:00:00"},
        {{1, 1, 1, 0, 0, 0}, "01/01/0001 00:00:00"},
        {{9999, 12, 31, 23, 59, 59}, "12/31/9999 23:59:59"},
    };
    for (const auto& [t, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formatDateTime(t), text);
        EXPECT_EQ(parseDateTime(text), t);
    }
}

TEST(DateTimeText, ParseRejectsGarbageAndOutOfRangeFields) {
    // The first rows break the shape, such as missing padding or stray spaces; later ones have the
    // right shape but a field out of range, including a 60th second. The row with an explicit
    // length keeps its embedded NUL and is 19 characters long, just like a valid text, so a length
    // check alone would let it through.
    const std::string_view cases[] = {
        "",
        "garbage",
        "12/22/2026",
        "12/22/2026 20:18",
        "12/22/2026 20:18:00 ",
        " 12/22/2026 20:18:00",
        "12/22/2026  20:18:00",
        "1/2/2026 3:04:05",
        "12-22-2026 20:18:00",
        "12/22/2026T20:18:00",
        "2026/12/22 20:18:00",
        "+1/22/2026 20:18:00",
        "12/22/20a6 20:18:00",
        "12/22/2026 20:18:-1",
        "13/01/2026 00:00:00",
        "00/10/2026 00:00:00",
        "01/00/2026 00:00:00",
        "01/32/2026 00:00:00",
        "04/31/2026 00:00:00",
        "02/29/2025 00:00:00",
        "02/29/1900 00:00:00",
        "02/30/2024 00:00:00",
        "12/22/0000 00:00:00",
        "12/22/2026 24:00:00",
        "12/22/2026 23:60:00",
        "12/22/2026 23:59:60",
        std::string_view("12/22/2026 20:18:0\0", 19),
        "12/22/2026 20:18:00\n",
    };
    for (std::string_view text : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(parseDateTime(text), std::nullopt);
    }
}

TEST(Calendar, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_TRUE(isLeapYear(2000));
    // Divisible by 100 but not by 400, so it is a common year, unlike 2000.
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_FALSE(isLeapYear(2026));
    const int lengths2026[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(daysInMonth(2026, m), lengths2026[m - 1]) << m;
    }
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    // A month outside 1 to 12 gives length 0 instead of reading past a table or failing.
    EXPECT_EQ(daysInMonth(2026, 0), 0);
    EXPECT_EQ(daysInMonth(2026, 13), 0);
}

}  // namespace
}  // namespace ew

/*
 * Converts between calendar dates and Unix seconds, formats and parses two fixed text forms, and
 * supplies the process-wide clock. The conversions go through a day count relative to 1970-01-01,
 * with floor division so that dates before it work too. clock() reads one atomic pointer that
 * setClock() and ScopedClock swap; null stands for the system clock. The parsers check layout,
 * then digits, then the calendar, so a returned date is a real one.
 */
#include "platform/services/Clock.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace ew {
namespace {

// Floor division, so that negative day and month counts roll back correctly.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // C++ division rounds toward zero, so a negative inexact quotient is one too high: -1 / 86400
    // gives 0, corrected here to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12; day may overflow).
std::int64_t daysFromCivil(std::int64_t y, int m, std::int64_t d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;                          // 0..399
    const std::int64_t mp = (m + 9) % 12;                            // March = 0
    // The fraction yields the days before each month counted from March: 0, 31, 61, 92 for mp 0 to
    // 3.
    const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;             // from March 1
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // 0..146096 for valid d
    // 719468 is the day number of 1970-01-01 counted from March 1 of year 0. For that date era is
    // 4 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

// The inverse of daysFromCivil, with the same March-based years and 400-year eras of 146097 days.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. For 1970-01-01 doe is 135080, so (135080 -
    // 92 + 3 - 0) / 365 = 369; doy is then 306 and mp 10, which is January 1.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

DateTime fromTm(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
            // A leap second (60) is shown as the last ordinary second.
            tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

SystemClock& systemClock() {
    static SystemClock c;
    return c;
}

// Atomic: code off the main loop may read the time while a test swaps clocks.
std::atomic<Clock*> gClock{nullptr};

// Reads exactly `width` decimal digits at `pos`.
bool readDigits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
    // Does no bounds check, so the caller must have checked the length of text. A sign or a space
    // fails, and out is then left as it was.
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace

// 2000 is a leap year and 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValid(const DateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

std::int64_t toUnixSeconds(const DateTime& t) {
    const std::int64_t monthIndex = static_cast<std::int64_t>(t.month) - 1;
    // Month 13 has index 12 and becomes month 1 of the next year; month 0 has index -1 and becomes
    // month 12 of the year before.
    const std::int64_t year = t.year + floorDiv(monthIndex, 12);
    const int month = static_cast<int>(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    // The day is added as an offset from the first of the month, so day 0 is the last day of the
    // previous month.
    const std::int64_t days = daysFromCivil(year, month, 1) + (t.day - 1);
    return days * 86400 + static_cast<std::int64_t>(t.hour) * 3600 +
           static_cast<std::int64_t>(t.minute) * 60 + t.second;
}

DateTime fromUnixSeconds(std::int64_t seconds) {
    const std::int64_t days = floorDiv(seconds, 86400);
    // Floor division keeps rest within 0..86399. For -1, days is -1 and rest 86399, giving
    // 1969-12-31 23:59:59.
    const std::int64_t rest = seconds - days * 86400;
    const Civil c = civilFromDays(days);
    return {static_cast<int>(c.year),
            c.month,
            c.day,
            static_cast<int>(rest / 3600),
            static_cast<int>(rest % 3600 / 60),
            static_cast<int>(rest % 60)};
}

Clock::~Clock() = default;

std::int64_t SystemClock::unixSeconds() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

DateTime SystemClock::utcNow() const {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The _r form fills a local struct in place of the shared static one, so threads can call this
    // at the same time.
    gmtime_r(&t, &tm);
    return fromTm(tm);
}

DateTime SystemClock::localNow() const {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fromTm(tm);
}

void ManualClock::set(const DateTime& local, int utcOffsetSeconds) {
    offset_ = utcOffsetSeconds;
    // Local midnight at offset 3600 is stored 3600 seconds lower, and localNow() adds the offset
    // back.
    unix_ = toUnixSeconds(local) - utcOffsetSeconds;
}

Clock& clock() {
    Clock* c = gClock.load();
    return c != nullptr ? *c : systemClock();
}

// Just the pointer is kept, so a clock must outlive the time it is installed.
void setClock(Clock* c) {
    gClock.store(c);
}

// Saves the raw pointer, so a null one restores the system clock. Nested scopes must end in
// reverse order, as each puts back what it found.
ScopedClock::ScopedClock(Clock& c) : previous_(gClock.load()) {
    setClock(&c);
}

ScopedClock::~ScopedClock() {
    setClock(previous_);
}

// A valid date gives exactly 19 characters, the length parseDateTime() insists on.
std::string formatDateTime(const DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour,
                  t.minute, t.second);
    return buf;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    // MM/dd/yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    DateTime t;
    // The length test above keeps these fixed offsets inside the text.
    if (!readDigits(text, 0, 2, t.month) || !readDigits(text, 3, 2, t.day) ||
        !readDigits(text, 6, 4, t.year) || !readDigits(text, 11, 2, t.hour) ||
        !readDigits(text, 14, 2, t.minute) || !readDigits(text, 17, 2, t.second)) {
        return std::nullopt;
    }
    // Digits alone would let 02/30/2026 through; the calendar check rejects it.
    if (!isValid(t)) {
        return std::nullopt;
    }
    return t;
}

// With the largest unit first and fixed widths, valid dates sort as text in time order.
std::string formatIsoDateTime(const DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::optional<DateTime> parseIsoDateTime(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    DateTime t;
    if (!readDigits(text, 0, 4, t.year) || !readDigits(text, 5, 2, t.month) ||
        !readDigits(text, 8, 2, t.day) || !readDigits(text, 11, 2, t.hour) ||
        !readDigits(text, 14, 2, t.minute) || !readDigits(text, 17, 2, t.second)) {
        return std::nullopt;
    }
    if (!isValid(t)) {
        return std::nullopt;
    }
    return t;
}

}  // namespace ew

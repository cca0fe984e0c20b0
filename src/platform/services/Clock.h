#pragma once

// Wall and calendar time. Game logic reads time only through clock(), so tests can put a
// ManualClock in its place and every date rule stays deterministic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ew {

// A calendar date and time of day, without a time zone. Months and days count from 1.
struct DateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..daysInMonth
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    bool operator==(const DateTime&) const = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1..12
bool isValid(const DateTime& t);       // also requires year 1..9999

// Seconds since 1970-01-01 00:00:00 of the date taken as UTC, and back. Fields out of range roll
// over (month 13 is January of the next year, second -1 the last second of the previous minute).
std::int64_t toUnixSeconds(const DateTime& t);
DateTime fromUnixSeconds(std::int64_t seconds);

class Clock {
  public:
    virtual ~Clock();
    virtual std::int64_t unixSeconds() const = 0;
    virtual DateTime utcNow() const = 0;
    virtual DateTime localNow() const = 0;
};

// The real clock; local time follows the process's time zone (TZ).
class SystemClock : public Clock {
  public:
    std::int64_t unixSeconds() const override;
    DateTime utcNow() const override;
    DateTime localNow() const override;
};

// A clock that moves only when told; starts at 2026-01-01 00:00:00 local, UTC offset 0.
class ManualClock : public Clock {
  public:
    ManualClock() = default;
    explicit ManualClock(const DateTime& local, int utcOffsetSeconds = 0) {
        set(local, utcOffsetSeconds);
    }

    // utcOffsetSeconds is local minus UTC (+3600 for UTC+1).
    void set(const DateTime& local, int utcOffsetSeconds = 0);
    void setUnixSeconds(std::int64_t seconds) { unix_ = seconds; }
    void advance(std::int64_t seconds) { unix_ += seconds; }
    int utcOffsetSeconds() const { return offset_; }

    std::int64_t unixSeconds() const override { return unix_; }
    DateTime utcNow() const override { return fromUnixSeconds(unix_); }
    DateTime localNow() const override { return fromUnixSeconds(unix_ + offset_); }

  private:
    std::int64_t unix_ = 1767225600;  // 2026-01-01 00:00:00 UTC
    int offset_ = 0;
};

// The process-wide clock: the system clock unless one was set. setClock does not take
// ownership; nullptr restores the system clock.
Clock& clock();
void setClock(Clock* c);

// Installs a clock for its lifetime and then restores the one before it.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock* previous_;
};

// "MM/dd/yyyy HH:mm:ss", e.g. "12/22/2026 20:18:00": the text form of saved dates.
std::string formatDateTime(const DateTime& t);
// Accepts exactly what formatDateTime writes for a valid date, nothing else.
std::optional<DateTime> parseDateTime(std::string_view text);

// ISO 8601 local time without a zone, "2025-03-06T09:00:00": the locale-independent form.
std::string formatIsoDateTime(const DateTime& t);
// Accepts exactly what formatIsoDateTime writes for a valid date, nothing else.
std::optional<DateTime> parseIsoDateTime(std::string_view text);

}  // namespace ew

#pragma once
#include <chrono>
#include <cstdint>

namespace pictoday {

// The machine's local calendar in its current time zone, on Unix seconds.
class ILocalCalendar {
public:
    virtual ~ILocalCalendar() = default;
    virtual std::chrono::year_month_day DateAt(std::int64_t unixSeconds) const = 0;
    // When the day's 00:00:00 falls, as the zone rules place it; where the
    // clocks jump over midnight this may be a moment of the day before or after.
    virtual std::int64_t MidnightOf(const std::chrono::year_month_day& day) const = 0;
};

// The C library's calendar (localtime, mktime). ReloadTimeZone makes it, and
// every later local-time conversion of the process, follow a zone change.
const ILocalCalendar& SystemCalendar();
void ReloadTimeZone();

} // namespace pictoday

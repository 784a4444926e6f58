#pragma once
#include <chrono>
#include <cstdint>

#include "core/Dates.h"

namespace pictoday {

// A local calendar in its time zone, on Unix seconds (the machine's is
// SystemCalendar(), platform/LocalCalendar.h).
class ILocalCalendar {
public:
    virtual ~ILocalCalendar() = default;
    virtual std::chrono::year_month_day DateAt(std::int64_t unixSeconds) const = 0;
    // When the day's 00:00:00 falls, as the zone rules place it; where the
    // clocks jump over midnight this may be a moment of the day before or after.
    virtual std::int64_t MidnightOf(const std::chrono::year_month_day& day) const = 0;
};

// The first second whose local date comes after the date at `now`: the next
// midnight where there is one, else the first moment of the next day. Found
// on the calendar, so days of 23 or 25 hours and zones whose clocks jump over
// midnight come out right.
std::int64_t NextDayStart(std::int64_t now, const ILocalCalendar& calendar);

// Whether a wake-up has brought another date than the one whose picture is
// on the desktop. Any other date counts, an earlier one too: a clock set back
// over midnight shows that day's picture again.
class TDayWatch {
public:
    explicit TDayWatch(const Date& shown) : shown_(shown) {}
    // True when `today` differs from the date shown, which it then becomes.
    bool Changed(const Date& today);
    const Date& Shown() const { return shown_; }

private:
    Date shown_;
};

} // namespace pictoday

#pragma once
#include <chrono>

namespace pictoday {

using Date = std::chrono::year_month_day;

// Microseconds reach far enough for any calendar date.
using LocalMoment = std::chrono::local_time<std::chrono::microseconds>;
using UtcMoment = std::chrono::sys_time<std::chrono::microseconds>;

// A moment's calendar day, after rounding to the millisecond.
Date CalendarDay(LocalMoment moment);
Date AddDays(const Date& date, int days);

} // namespace pictoday

#pragma once
#include <chrono>
#include <string>

#include "platform/Clock.h"

namespace pictoday {

using Date = std::chrono::year_month_day;

// The section name of a day: DD\MM\YYYY, whatever the regional settings.
std::string DateKey(const Date& date);
// A moment is keyed by its calendar day after rounding to the millisecond.
std::string DateKey(LocalMoment moment);

Date CalendarDay(LocalMoment moment);
Date AddDays(const Date& date, int days);

} // namespace pictoday

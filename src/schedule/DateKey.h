#pragma once
#include <chrono>
#include <string>

#include "core/Dates.h"

namespace pictoday {

// The section name of a day: DD\MM\YYYY, whatever the regional settings.
std::string DateKey(const Date& date);
// A moment is keyed by its calendar day (CalendarDay).
std::string DateKey(LocalMoment moment);

} // namespace pictoday

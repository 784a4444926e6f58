#pragma once
#include "core/Dates.h"
#include "core/NewDay.h"

namespace pictoday {

// The machine's local calendar in its current time zone: the C library's
// (localtime, mktime). ReloadTimeZone makes it, and every later local-time
// conversion of the process, follow a zone change.
const ILocalCalendar& SystemCalendar();
void ReloadTimeZone();

// The first moment of the next local day on that calendar, from now.
UtcMoment NextLocalMidnight();

} // namespace pictoday

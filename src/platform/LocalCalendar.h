#pragma once
#include "core/NewDay.h"

namespace pictoday {

// The machine's local calendar in its current time zone: the C library's
// (localtime, mktime). ReloadTimeZone makes it, and every later local-time
// conversion of the process, follow a zone change.
const ILocalCalendar& SystemCalendar();
void ReloadTimeZone();

} // namespace pictoday

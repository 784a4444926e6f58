#include "core/Dates.h"

namespace pictoday {

Date CalendarDay(LocalMoment moment)
{
    using namespace std::chrono;
    const auto rounded = round<milliseconds>(moment);
    return Date{floor<days>(rounded)};
}

Date AddDays(const Date& date, int count)
{
    using namespace std::chrono;
    return Date{local_days{date} + days{count}};
}

} // namespace pictoday

#include <ctime>

#include "platform/LocalCalendar.h"
#include "platform/common/local_time.h"

namespace pictoday {

namespace {

class LibcCalendar final : public ILocalCalendar {
public:
    std::chrono::year_month_day DateAt(std::int64_t unixSeconds) const override
    {
        const std::tm local = LocalTime(std::time_t(unixSeconds));
        return std::chrono::year{local.tm_year + 1900} /
               std::chrono::month{unsigned(local.tm_mon + 1)} /
               std::chrono::day{unsigned(local.tm_mday)};
    }

    std::int64_t MidnightOf(const std::chrono::year_month_day& day) const override
    {
        std::tm midnight{};
        midnight.tm_year = int(day.year()) - 1900;
        midnight.tm_mon = int(unsigned(day.month())) - 1;
        midnight.tm_mday = int(unsigned(day.day()));
        midnight.tm_isdst = -1; // the zone decides whether summer time holds
        return std::int64_t(std::mktime(&midnight));
    }
};

} // namespace

const ILocalCalendar& SystemCalendar()
{
    static const LibcCalendar calendar;
    return calendar;
}

UtcMoment NextLocalMidnight()
{
    const std::int64_t now = std::int64_t(std::time(nullptr));
    return UtcMoment(std::chrono::seconds(NextDayStart(now, SystemCalendar())));
}

void ReloadTimeZone()
{
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

} // namespace pictoday

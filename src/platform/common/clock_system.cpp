#include <ctime>

#include "platform/Clock.h"
#include "platform/common/local_time.h"

namespace pictoday {

namespace {

class SystemClockImpl final : public IClock {
public:
    UtcMoment NowUtc() const override
    {
        return std::chrono::time_point_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now());
    }

    LocalMoment NowLocal() const override
    {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::tm local = LocalTime(system_clock::to_time_t(now));
        const local_days day{year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} /
                             std::chrono::day{unsigned(local.tm_mday)}};
        const auto fraction = now - floor<std::chrono::seconds>(now);
        return day + hours{local.tm_hour} + minutes{local.tm_min} +
               std::chrono::seconds{local.tm_sec} + duration_cast<microseconds>(fraction);
    }
};

} // namespace

IClock& SystemClock()
{
    static SystemClockImpl clock;
    return clock;
}

} // namespace pictoday

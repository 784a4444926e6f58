#include <ctime>

#include "platform/Clock.h"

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
        const std::time_t seconds = system_clock::to_time_t(now);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &seconds);
#else
        localtime_r(&seconds, &local);
#endif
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

#pragma once
#include <ctime>

namespace pictoday {

// The broken-down local time of a moment, in the zone in force now.
inline std::tm LocalTime(std::time_t seconds)
{
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

} // namespace pictoday

#pragma once
#include <chrono>

namespace pictoday {

// Microseconds reach far enough for any calendar date.
using LocalMoment = std::chrono::local_time<std::chrono::microseconds>;
using UtcMoment = std::chrono::sys_time<std::chrono::microseconds>;

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalMoment NowLocal() const = 0;
    virtual UtcMoment NowUtc() const = 0;
};

IClock& SystemClock();

} // namespace pictoday

#pragma once
#include "core/Dates.h"

namespace pictoday {

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalMoment NowLocal() const = 0;
    virtual UtcMoment NowUtc() const = 0;
};

IClock& SystemClock();

} // namespace pictoday

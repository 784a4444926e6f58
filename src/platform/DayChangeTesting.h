#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/Dates.h"
#include "platform/DayChange.h"

namespace pictoday {

// The kernel's side of the Linux back end, so that a test can wake it with
// any outcome, a clock change among them.
class ITimerCalls {
public:
    enum class Wake { Expired, ClockChanged, Nothing };
    virtual ~ITimerCalls() = default;
    // A descriptor that turns readable at the moment armed; -1 when none.
    virtual int Open() = 0;
    // Absolute, on the wall clock; a change of that clock ends the wait.
    virtual bool ArmAt(int fd, UtcMoment when) = 0;
    virtual Wake Read(int fd) = 0;
    virtual void Close(int fd) = 0;
};

// timerfd on CLOCK_REALTIME, cancelled when the clock is set.
ITimerCalls& KernelTimerCalls();

// The Linux back end over `calls`: armed for `nextWake()`, and armed again
// after every wake-up. A change to the file `zoneFile` counts as a clock
// change.
std::unique_ptr<IDayChange> MakeTimerDayChange(ITimerCalls& calls,
                                               std::function<UtcMoment()> nextWake,
                                               const std::string& zoneFile);

// The Windows back end, its waitable timer armed for `nextWake()`.
std::unique_ptr<IDayChange> MakeWaitableTimerDayChange(std::function<UtcMoment()> nextWake);

} // namespace pictoday

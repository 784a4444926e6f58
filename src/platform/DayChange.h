#pragma once
#include <functional>
#include <memory>

namespace pictoday {

// Tells when the local date may have changed while the program runs: at the
// next local midnight, on waking from suspend, after the clock or the time
// zone was set. Whether the date did change is the listener's question. Calls
// come from the event loop on the user-interface thread; waiting costs no
// wake-ups.
class IDayChange {
public:
    virtual ~IDayChange() = default;
    // One listener; a later call replaces it.
    virtual void Watch(std::function<void()> mayHaveChanged) = 0;
};

// The system's: needs the application object, and must go before it.
std::unique_ptr<IDayChange> MakeSystemDayChange();

} // namespace pictoday

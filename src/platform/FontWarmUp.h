#pragma once
#include <thread>

namespace pictoday {

// Loads the system's font list (the desktop's font configuration) on a thread of its own while the
// toolkit connects to the window system, so that the first text laid out
// finds it ready. Waits for the thread when destroyed.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace pictoday

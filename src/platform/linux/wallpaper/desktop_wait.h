#pragma once
#include <functional>
#include <memory>

#include "platform/linux/wallpaper/BackEnds.h"

namespace pictoday::wallpaper {

// Waits, from the event loop, for a desktop that was not ready: calls wake
// once its service gets an owner or sends the signal asked for, after the
// burst has gone quiet, and once right after it starts listening, since the
// word may have come before. No timer runs while nothing happens, except the
// pauses asked for by askAgainWhileUp.
class DesktopWait {
public:
    DesktopWait(const ReadyWhen& when, std::function<void()> wake);
    ~DesktopWait();
    DesktopWait(const DesktopWait&) = delete;
    DesktopWait& operator=(const DesktopWait&) = delete;

    // The desktop is still not ready after a wake; `when` may have changed.
    void StillNotReady(const ReadyWhen& when);

private:
    class Listener;
    std::unique_ptr<Listener> listener_;
};

} // namespace pictoday::wallpaper

#pragma once
// The newest apply, and the wait for a desktop that was not ready: it is tried
// again, from the event loop, once the desktop's service gets an owner or
// sends the signal asked for, after the burst has gone quiet. No timer runs
// while nothing happens, except the pauses asked for by askAgainWhileUp.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DesktopWallpaper.h"
#include "platform/linux/wallpaper/back_end.h"

namespace pictoday::wallpaper {

// How long a desktop service may take to answer before it counts as not
// ready, how long a burst of its signals must have gone quiet before it is
// asked again, and, for one that is up without saying when it is ready, the
// pauses between askings (each doubles, up to the longest) and for how long.
struct WaitPlan {
    int callTimeoutMs = 25000;
    int settleMs = 250;
    int firstPauseMs = 250;
    int longestPauseMs = 8000;
    int askWhileUpForMs = 60000;
};
WaitPlan& CurrentWaitPlan();

// Runs task on the thread of the event loop, posted from any thread; nothing
// runs without an application.
void PostToEventLoop(std::function<void()> task);

// D-Bus errors that mean the service is not (yet) there to answer, and
// those that mean it did not answer in time.
bool ServiceNotUpYet(std::string_view errorName);
bool NoAnswerInTime(std::string_view errorName);

// Drops the apply still on its way, if any: its back end sends nothing more.
void DropPendingApply();
// The same, and forgets how the last one went.
void BeginApply();
// Tries the picture through the back end, which then waits for the desktop
// as long as it is not ready; false when the try failed at once.
bool StartApply(std::unique_ptr<BackEnd> backEnd, std::optional<std::string> target,
                WallpaperStyle style);

} // namespace pictoday::wallpaper

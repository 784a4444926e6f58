#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/wallpaper/DesktopPicker.h"

namespace pictoday::wallpaper {

// What a desktop that was not ready gives word by when it may be: the
// apply waits on these rather than on a clock.
struct ReadyWhen {
    // Its service getting an owner on the session bus.
    std::string busName;
    // And, when given, a signal of that service; only those whose first
    // argument is signalArg0, when that is given.
    std::string signalPath, signalInterface, signalName, signalArg0;
    // The service is on the bus but could not take the picture yet and says
    // nothing when it can: asked again after pauses, for a while.
    bool askAgainWhileUp = false;
};

// One desktop family's way of showing a picture. The path, when present, is
// absolute; absent means the desktop's own default.
class BackEnd {
public:
    // NotReady: the desktop was not up yet (its service not on the bus or not
    // answering in time, no desktop made yet), so the same call may work
    // later. A refusal (a bad value, a missing file) is Failed.
    enum class Outcome { Applied, Failed, NotReady };
    using Done = std::function<void(Outcome)>;

    virtual ~BackEnd() = default;

    // Shows it and calls done once with the outcome: before returning where
    // nothing is asked of a service, else from the event loop. A back end
    // deleted before then drops its call, and done is never called.
    virtual void Start(const std::optional<std::string>& path, WallpaperStyle style, Done done)
    {
        done(Apply(path, style) ? Outcome::Applied : Outcome::Failed);
    }

    // The same for a back end that shows it at once: true when shown.
    virtual bool Apply(const std::optional<std::string>&, WallpaperStyle) { return false; }

    // After NotReady: what to wait on before Start is called again.
    virtual ReadyWhen Readiness() const { return {}; }
};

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

std::unique_ptr<BackEnd> MakeGnomeBackEnd();
std::unique_ptr<BackEnd> MakeCinnamonBackEnd();
std::unique_ptr<BackEnd> MakeMateBackEnd();
std::unique_ptr<BackEnd> MakePlasmaBackEnd();
std::unique_ptr<BackEnd> MakeXfceBackEnd();
std::unique_ptr<BackEnd> MakeSwayBackEnd();
std::unique_ptr<BackEnd> MakeX11BackEnd(); // x11_back_end.cpp, over ../x11

// What the session tells about itself.
struct SessionHints {
    std::string currentDesktop; // XDG_CURRENT_DESKTOP
    std::string kdeSessionVersion;
    std::string waylandDisplay;
    std::string swaySocket;
    std::string display;
    // Asked only when the variables above leave the desktop open.
    std::function<bool(std::string_view busName)> busNameOwned;
};

// D-Bus errors that mean the service is not (yet) there to answer, and
// those that mean it did not answer in time.
bool ServiceNotUpYet(std::string_view errorName);
bool NoAnswerInTime(std::string_view errorName);

// The back end's name, or "" when no known desktop runs.
std::string ChooseBackEnd(const SessionHints& hints);

} // namespace pictoday::wallpaper

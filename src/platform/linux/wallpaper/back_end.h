#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/DesktopWallpaper.h"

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

std::unique_ptr<BackEnd> MakeGnomeBackEnd();
std::unique_ptr<BackEnd> MakeCinnamonBackEnd();
std::unique_ptr<BackEnd> MakeMateBackEnd();
std::unique_ptr<BackEnd> MakePlasmaBackEnd();
std::unique_ptr<BackEnd> MakeXfceBackEnd();
std::unique_ptr<BackEnd> MakeSwayBackEnd();
std::unique_ptr<BackEnd> MakeX11BackEnd(); // over platform/linux/x11

// The back end of that name ("gnome", "cinnamon", "mate", "kde", "xfce",
// "sway", "x11"); none for another name.
std::unique_ptr<BackEnd> MakeBackEnd(const std::string& name);

} // namespace pictoday::wallpaper

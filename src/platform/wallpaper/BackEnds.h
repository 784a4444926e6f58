#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wallpaper/DesktopPicker.h"

namespace pictoday::wallpaper {

// One desktop family's way of showing a picture. The path, when present, is
// absolute; absent means the desktop's own default.
class BackEnd {
public:
    virtual ~BackEnd() = default;
    virtual bool Apply(const std::optional<std::string>& path, WallpaperStyle style) = 0;
    // After a failed Apply: true when the desktop was not up yet (its service
    // not on the bus, no desktop made yet), so the same call may work later.
    // A refusal (a bad value, a missing file) is never "not ready".
    virtual bool NotReady() const { return false; }
};

// How long a back end that is not ready is tried again, and the first pause;
// each later pause doubles, up to the last.
struct RetryPlan {
    int firstDelayMs = 250;
    int longestDelayMs = 8000;
    int giveUpAfterMs = 60000;
};

// What the root window shows where no picture covers it (0xRRGGBB).
inline constexpr std::uint32_t kDesktopColour = 0x3a6ea5;

std::unique_ptr<BackEnd> MakeGnomeBackEnd();
std::unique_ptr<BackEnd> MakeCinnamonBackEnd();
std::unique_ptr<BackEnd> MakeMateBackEnd();
std::unique_ptr<BackEnd> MakePlasmaBackEnd();
std::unique_ptr<BackEnd> MakeXfceBackEnd();
std::unique_ptr<BackEnd> MakeSwayBackEnd();
std::unique_ptr<BackEnd> MakeX11BackEnd();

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

// D-Bus errors that mean the service is not (yet) there to answer.
bool ServiceNotUpYet(std::string_view errorName);

// The back end's name, or "" when no known desktop runs.
std::string ChooseBackEnd(const SessionHints& hints);

} // namespace pictoday::wallpaper

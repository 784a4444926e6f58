#pragma once
// Which desktop runs, and so which back end shows its pictures.
#include <functional>
#include <string>
#include <string_view>

namespace pictoday::wallpaper {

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

// The back end's name, or "" when no known desktop runs.
std::string ChooseBackEnd(const SessionHints& hints);

// The session's hints as this process sees them now; the bus is asked once
// at most, and only when asked.
SessionHints SessionHintsNow();

} // namespace pictoday::wallpaper

#pragma once
#include <optional>
#include <string>

// Picks the back end for the desktop that is running and applies through it.
namespace pictoday {

enum class WallpaperStyle { Centred, Tiled };

// Applies through the running desktop; no path (or an empty one) restores
// the desktop's default. False when nothing could apply it, or when the
// picture's file stopped answering (the root window of plain X11 then gets
// it should it still arrive). Never throws.
// A desktop still starting up (the first seconds of a logon) is tried again
// from the event loop for a while; the next call drops any such retry.
bool ApplyDesktopWallpaper(const std::optional<std::string>& path, WallpaperStyle style);

// For tests: whether a retry is waiting, and how long retries go on (ms; the
// first pause and the total). Zero or less restores the defaults.
bool WallpaperRetryPending();
void SetWallpaperRetryTimes(int firstDelayMs, int giveUpAfterMs);

// For tests: force one back end by name ("gnome", "cinnamon", "mate", "kde",
// "xfce", "sway", "x11") or "" for detection. An unknown name applies nothing.
void ForceWallpaperBackEnd(const std::string& name);

} // namespace pictoday

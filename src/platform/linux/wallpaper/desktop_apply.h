#pragma once
#include <optional>
#include <string>

#include "platform/DesktopWallpaper.h"

// Picks the back end for the desktop that is running and applies through it.
namespace pictoday {

// Applies through the running desktop; no path (or an empty one) restores
// the desktop's default. A desktop service is sent the picture and answers
// from the event loop; one not up yet (the first seconds of a logon) gets it
// as soon as it gives word that it is ready, however late that is. The next
// call drops an apply still on its way. True when the desktop has been given
// it or will be; false when nothing could apply it (no desktop known, a
// value it cannot carry, a refusal at once), or when the picture's file
// stopped answering (the root window of plain X11 then gets it should it
// still arrive). Never throws.
bool ApplyDesktopWallpaper(const std::optional<std::string>& path, WallpaperStyle style);

// What the next ApplyDesktopWallpaper is likely to be for: where the
// session's surroundings alone point to plain X11 (the session bus is not
// asked), find runs on a thread of its own and the picture is made ready
// for the root window there; elsewhere nothing. The next apply, whatever it
// is for, or DropExpectedDesktopWallpaper ends it; it shows nothing itself.
void ExpectDesktopWallpaper(FindExpectedWallpaper find);
void DropExpectedDesktopWallpaper();

// Its state for tests is in platform/DesktopWallpaperTesting.h.

} // namespace pictoday

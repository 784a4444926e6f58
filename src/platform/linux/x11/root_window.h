#pragma once
#include <optional>
#include <string>

#include "platform/DesktopWallpaper.h"

namespace pictoday::wallpaper {

// Sets the root window's background of plain X11 on a connection of its
// own: the picture centred on each monitor over the desktop colour or tiled,
// or no path for the colour alone, and publishes it for the programs that
// draw over the root (_XROOTPMAP_ID). True when shown; false when it could
// not be, or when the picture's file stopped answering (the thread reading
// it then sets it should it still arrive). The last call has the last word.
bool ShowOnRootWindow(const std::optional<std::string>& path, WallpaperStyle style);

} // namespace pictoday::wallpaper

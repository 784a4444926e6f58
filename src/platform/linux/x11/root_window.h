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

// What the next ShowOnRootWindow is likely to be asked for (an absolute
// path), found by find on a thread of its own, where a plain bitmap is then
// read and uploaded; nothing shows it until that call asks for this very
// picture and style, which finds it ready unless its file has changed since.
// The next call, whatever it is for, or DropExpectedOnRootWindow ends it.
void ExpectOnRootWindow(FindExpectedWallpaper find);
void DropExpectedOnRootWindow();

} // namespace pictoday::wallpaper

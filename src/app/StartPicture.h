#pragma once
#include <string>

#include "platform/Clock.h"
#include "platform/DesktopWallpaper.h"
#include "platform/FileSystem.h"

namespace pictoday {

// Today's picture as the start-up's Apply will ask for it: the entry the day
// view shows for today, tiled where the display choice it makes is "Tile".
// Looked up from the schedule as the start-up does, with no folder made, for
// the desktop to make the picture ready while the windows are built. Every
// reference must live as long as the program.
FindExpectedWallpaper StartPicture(IFileSystem& files, IClock& clock, std::string executablePath,
                                   std::string userDataFolder, char separator);

} // namespace pictoday

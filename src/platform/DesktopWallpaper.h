#pragma once

namespace pictoday {

// The system's "set the desktop wallpaper" call. A null path gives the
// desktop its default back. True only when the system reports success.
class IDesktopWallpaper {
public:
    virtual ~IDesktopWallpaper() = default;
    virtual bool SetDesktopWallpaper(const char* path) = 0;
};

IDesktopWallpaper& SystemDesktopWallpaper();

} // namespace pictoday

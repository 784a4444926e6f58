#pragma once
#include <memory>

namespace pictoday {

// The system's "set the desktop wallpaper" call. A null path gives the
// desktop its default back. True when the system has taken it: shown, or,
// where the desktop answers later or is not up yet, on its way, without the
// caller waiting; false when nothing could apply it.
class IDesktopWallpaper {
public:
    virtual ~IDesktopWallpaper() = default;
    virtual bool SetDesktopWallpaper(const char* path) = 0;
};

class IRegistryStore;

// The platform's call. Where the system keeps no display mode of its own,
// it reads TileWallpaper from the desktop's settings in this store, as the
// caller has just written them.
std::unique_ptr<IDesktopWallpaper> MakeSystemDesktopWallpaper(IRegistryStore& settings);

} // namespace pictoday

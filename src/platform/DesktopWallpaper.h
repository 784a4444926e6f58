#pragma once
#include <cstdint>
#include <memory>

namespace pictoday {

// How a picture covers the desktop where the program composes it or tells
// the desktop how: centred on each monitor, or tiled from the top-left.
enum class WallpaperStyle { Centred, Tiled };

// What the desktop shows where no picture covers it (0xRRGGBB), where the
// program chooses it.
inline constexpr std::uint32_t kDesktopColour = 0x3a6ea5;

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

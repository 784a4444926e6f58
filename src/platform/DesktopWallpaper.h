#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pictoday {

// How a picture covers the desktop where the program composes it or tells
// the desktop how: centred on each monitor, or tiled from the top-left.
enum class WallpaperStyle { Centred, Tiled };

// What the desktop shows where no picture covers it (0xRRGGBB), where the
// program chooses it.
inline constexpr std::uint32_t kDesktopColour = 0x3a6ea5;

// A picture a call is expected to be for, and how it is to cover the desktop.
struct ExpectedWallpaper {
    std::string path;
    WallpaperStyle style = WallpaperStyle::Centred;
};
// Finds it, on a thread of its own; nothing when no picture is expected.
using FindExpectedWallpaper = std::function<std::optional<ExpectedWallpaper>()>;

// The system's "set the desktop wallpaper" call. A null path gives the
// desktop its default back. True when the system has taken it: shown, or,
// where the desktop answers later or is not up yet, on its way, without the
// caller waiting; false when nothing could apply it.
class IDesktopWallpaper {
public:
    virtual ~IDesktopWallpaper() = default;
    virtual bool SetDesktopWallpaper(const char* path) = 0;

    // A hint that the next SetDesktopWallpaper will likely be for what find
    // gives. Where the program puts the picture on the desktop itself, find
    // runs on a thread of its own and the picture is read and made ready
    // there, so that the call only has to show it. The hint shows nothing;
    // the next call, whatever it is for, ends it, as DropExpected does.
    // Elsewhere it does nothing, find never called.
    virtual void Expect(FindExpectedWallpaper find) { (void)find; }
    virtual void DropExpected() {}
};

class IRegistryStore;

// The platform's call. Where the system keeps no display mode of its own,
// it reads TileWallpaper from the desktop's settings in this store, as the
// caller has just written them.
std::unique_ptr<IDesktopWallpaper> MakeSystemDesktopWallpaper(IRegistryStore& settings);

} // namespace pictoday

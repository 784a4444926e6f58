#include <optional>
#include <string>

#include "platform/DesktopWallpaper.h"
#include "platform/Wallpaper.h"
#include "settings/Registry.h"

namespace pictoday {

namespace {

// Like the system call it stands for, it takes the display mode from the
// TileWallpaper setting that the caller has just written.
class LinuxDesktopWallpaper final : public IDesktopWallpaper {
public:
    bool SetDesktopWallpaper(const char* path) override
    {
        WallpaperStyle style = WallpaperStyle::Centred;
        try {
            TRegistry reg(SystemRegistryStore());
            if (reg.OpenKey("\\Control Panel\\Desktop", false) && reg.ValueExists("TileWallpaper") &&
                reg.ReadString("TileWallpaper") == "1")
                style = WallpaperStyle::Tiled;
        } catch (const std::exception&) {
            // A mistyped value means "not tiled", as anything but "1" does.
        }
        return ApplyDesktopWallpaper(path ? std::optional<std::string>(path) : std::nullopt, style);
    }
};

} // namespace

IDesktopWallpaper& SystemDesktopWallpaper()
{
    static LinuxDesktopWallpaper wallpaper;
    return wallpaper;
}

} // namespace pictoday

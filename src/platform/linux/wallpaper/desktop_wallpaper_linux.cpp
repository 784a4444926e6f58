#include <optional>
#include <string>
#include <utility>

#include "core/RegistryValues.h"
#include "platform/DesktopWallpaper.h"
#include "platform/RegistryStore.h"
#include "platform/linux/wallpaper/desktop_apply.h"

namespace pictoday {

namespace {

// Like the system call it stands for, it takes the display mode from the
// TileWallpaper setting that the caller has just written.
class LinuxDesktopWallpaper final : public IDesktopWallpaper {
public:
    explicit LinuxDesktopWallpaper(IRegistryStore& settings) : settings_(settings) {}

    bool SetDesktopWallpaper(const char* path) override
    {
        const WallpaperStyle style = Tiled() ? WallpaperStyle::Tiled : WallpaperStyle::Centred;
        return ApplyDesktopWallpaper(path ? std::optional<std::string>(path) : std::nullopt, style);
    }

    void Expect(FindExpectedWallpaper find) override { ExpectDesktopWallpaper(std::move(find)); }
    void DropExpected() override { DropExpectedDesktopWallpaper(); }

private:
    // Text "1" only; a mistyped value means "not tiled", as anything else does.
    bool Tiled() const
    {
        const std::optional<RegKeyHandle> key =
            settings_.OpenKey(RegRoot::CurrentUser, std::string(regkey::kDesktop), false);
        if (!key)
            return false;
        const std::optional<RegValue> value =
            settings_.QueryValue(*key, std::string(regkey::kTileWallpaper));
        settings_.CloseKey(*key);
        return value && (value->type == REG_SZ || value->type == REG_EXPAND_SZ) &&
               value->data.substr(0, value->data.find('\0')) == "1";
    }

    IRegistryStore& settings_;
};

} // namespace

std::unique_ptr<IDesktopWallpaper> MakeSystemDesktopWallpaper(IRegistryStore& settings)
{
    return std::make_unique<LinuxDesktopWallpaper>(settings);
}

} // namespace pictoday

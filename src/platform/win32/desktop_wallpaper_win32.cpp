#include <windows.h>

#include "platform/DesktopWallpaperTesting.h"

namespace pictoday {

namespace {

class Win32DesktopWallpaper final : public IDesktopWallpaper {
public:
    explicit Win32DesktopWallpaper(SystemParametersInfoCall call) : call_(call) {}

    bool SetDesktopWallpaper(const char* path) override
    {
        return call_(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path),
                     SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != 0;
    }

private:
    SystemParametersInfoCall call_;
};

// A plain function rather than the system's own address: its calling
// convention differs on 32-bit Windows.
int SystemCall(unsigned action, unsigned param, void* value, unsigned flags)
{
    return SystemParametersInfoA(action, param, value, flags);
}

} // namespace

// The system keeps the display mode itself.
std::unique_ptr<IDesktopWallpaper> MakeSystemDesktopWallpaper(IRegistryStore&)
{
    return std::make_unique<Win32DesktopWallpaper>(SystemCall);
}

std::unique_ptr<IDesktopWallpaper> MakeWin32DesktopWallpaper(SystemParametersInfoCall call)
{
    return std::make_unique<Win32DesktopWallpaper>(call);
}

} // namespace pictoday

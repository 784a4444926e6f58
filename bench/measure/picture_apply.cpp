// The X11 back end alone, as the picture benchmark runs it beside other
// root-window setters: applies one picture centred and exits 0 when it was
// applied.
//
//   bench_picture_apply PICTURE
#include <optional>
#include <string>

#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_apply.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    pictoday::ForceWallpaperBackEnd("x11");
    return pictoday::ApplyDesktopWallpaper(std::string(argv[1]), pictoday::WallpaperStyle::Centred)
               ? 0
               : 1;
}

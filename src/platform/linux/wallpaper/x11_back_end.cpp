#include "platform/linux/wallpaper/back_end.h"
#include "platform/linux/x11/root_window.h"

namespace pictoday::wallpaper {

namespace {

// Any other X11 session: the program sets the root window itself.
class X11BackEnd final : public BackEnd {
public:
    bool Apply(const std::optional<std::string>& path, WallpaperStyle style) override
    {
        return ShowOnRootWindow(path, style);
    }
};

} // namespace

std::unique_ptr<BackEnd> MakeX11BackEnd()
{
    return std::make_unique<X11BackEnd>();
}

} // namespace pictoday::wallpaper

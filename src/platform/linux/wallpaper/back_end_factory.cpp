/*
 * Turns the names ChooseBackEnd gives into new back ends by exact, case-sensitive match, so a new
 * name must be added in both places.
 */
#include "platform/linux/wallpaper/back_end.h"

namespace pictoday::wallpaper {

std::unique_ptr<BackEnd> MakeBackEnd(const std::string& name)
{
    if (name == "gnome")
        return MakeGnomeBackEnd();
    if (name == "cinnamon")
        return MakeCinnamonBackEnd();
    if (name == "mate")
        return MakeMateBackEnd();
    if (name == "kde")
        return MakePlasmaBackEnd();
    if (name == "xfce")
        return MakeXfceBackEnd();
    if (name == "sway")
        return MakeSwayBackEnd();
    if (name == "x11")
        return MakeX11BackEnd();
    // Also reached by the empty name of an unknown desktop; ApplyDesktopWallpaper then returns
    // false.
    return nullptr;
}

} // namespace pictoday::wallpaper

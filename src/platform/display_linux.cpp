#include <string>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include "platform/Display.h"
#include "platform/user_folders.h"

namespace pictoday {

namespace {

bool WaylandSocketExists()
{
    const std::string name = posix::Env("WAYLAND_DISPLAY");
    if (name.empty())
        return false;
    const std::string path =
        name.front() == '/' ? name : posix::Env("XDG_RUNTIME_DIR") + "/" + name;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

std::string DisplayProblem()
{
    const std::string platform = posix::Env("QT_QPA_PLATFORM");
    if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
        return {}; // offscreen, vnc...: nothing to reach
    if (platform.rfind("xcb", 0) != 0 && WaylandSocketExists())
        return {};
    const std::string display = posix::Env("DISPLAY");
    if (display.empty())
        return "pictoday: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is "
               "set)";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "pictoday: cannot connect to the display " + display;
    return {};
}

} // namespace pictoday

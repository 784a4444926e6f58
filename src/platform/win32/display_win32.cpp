#include <windows.h>

#include "platform/Display.h"

namespace pictoday {

std::string DisplayProblem()
{
    // A service or a scheduled task without a desktop runs in a window
    // station no user sees: windows shown there reach nobody.
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    if (station && GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
        !(flags.dwFlags & WSF_VISIBLE))
        return "pictoday: no interactive desktop to open a window on (the window station is "
               "invisible)";
    return {};
}

// The Windows plugin ships beside the program; Qt's own report stays.
WindowSystemStart::WindowSystemStart() = default;
WindowSystemStart::~WindowSystemStart() = default;

} // namespace pictoday

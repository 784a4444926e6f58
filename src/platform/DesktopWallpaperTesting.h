#pragma once
#include <memory>

#include "platform/DesktopWallpaper.h"

namespace pictoday {

// The shape of SystemParametersInfoA, spelled without the system's headers.
using SystemParametersInfoCall = int (*)(unsigned action, unsigned param, void* value,
                                         unsigned flags);

// The Win32 back end over a stand-in for that call, so a test can see what
// the system would be handed and can make it fail.
std::unique_ptr<IDesktopWallpaper> MakeWin32DesktopWallpaper(SystemParametersInfoCall call);

} // namespace pictoday

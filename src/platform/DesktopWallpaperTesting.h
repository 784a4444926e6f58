#pragma once
#include <memory>
#include <string>

#include "platform/DesktopWallpaper.h"

namespace pictoday {

// The shape of SystemParametersInfoA, spelled without the system's headers.
using SystemParametersInfoCall = int (*)(unsigned action, unsigned param, void* value,
                                         unsigned flags);

// The Win32 back end over a stand-in for that call, so a test can see what
// the system would be handed and can make it fail.
std::unique_ptr<IDesktopWallpaper> MakeWin32DesktopWallpaper(SystemParametersInfoCall call);

// The Linux back end: one desktop's back end forced by name ("gnome",
// "cinnamon", "mate", "kde", "xfce", "sway", "x11"), or "" for the running
// desktop's. An unknown name applies nothing.
void ForceWallpaperBackEnd(const std::string& name);

// And where its newest apply stands, and how many times it has been tried.
enum class WallpaperApplyState { None, Pending, Applied, Failed };
WallpaperApplyState CurrentWallpaperApply();
int WallpaperApplyTries();
// How many applies so far found their picture made ready ahead (Expect).
int WallpapersReadyAhead();

} // namespace pictoday

#include "platform/linux/wallpaper/desktop_apply.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>

#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/back_end.h"
#include "platform/linux/wallpaper/desktop_choice.h"
#include "platform/linux/wallpaper/desktop_wait.h"
#include "platform/linux/x11/root_window.h"

namespace pictoday {

namespace {

std::mutex forcedLock;
std::string forcedName;
bool forced = false;

// Desktops run with another working folder than ours.
std::string Absolute(const std::string& path)
{
    if (path.front() == '/')
        return path;
    std::string cwd(4096, '\0');
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE)
            return path;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(cwd.find('\0'));
    return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

std::string ForcedName()
{
    std::lock_guard lock(forcedLock);
    return forced ? forcedName : std::string();
}

} // namespace

void ForceWallpaperBackEnd(const std::string& name)
{
    wallpaper::DropPendingApply();
    std::lock_guard lock(forcedLock);
    forcedName = name;
    forced = !name.empty();
}

bool ApplyDesktopWallpaper(const std::optional<std::string>& path, WallpaperStyle style)
{
    // A newer picture replaces whatever was still on its way to the desktop.
    wallpaper::BeginApply();
    try {
        std::string name = ForcedName();
        if (name.empty())
            name = wallpaper::ChooseBackEnd(wallpaper::SessionHintsNow());
        // Only the root window's apply can take a picture made ready for it.
        if (name != "x11")
            wallpaper::DropExpectedOnRootWindow();
        std::unique_ptr<wallpaper::BackEnd> backEnd = wallpaper::MakeBackEnd(name);
        if (!backEnd)
            return false;
        std::optional<std::string> target;
        if (path && !path->empty())
            target = Absolute(*path);
        return wallpaper::StartApply(std::move(backEnd), std::move(target), style);
    } catch (...) {
        return false;
    }
}

void ExpectDesktopWallpaper(FindExpectedWallpaper find)
{
    try {
        std::string name = ForcedName();
        if (name.empty()) {
            // Before the application runs there is no bus to ask.
            wallpaper::SessionHints hints = wallpaper::SessionHintsNow();
            hints.busNameOwned = nullptr;
            name = wallpaper::ChooseBackEnd(hints);
        }
        if (name != "x11")
            return;
        wallpaper::ExpectOnRootWindow([find = std::move(find)]() {
            std::optional<ExpectedWallpaper> expected = find();
            if (!expected || expected->path.empty())
                return std::optional<ExpectedWallpaper>();
            expected->path = Absolute(expected->path);
            return expected;
        });
    } catch (...) {
        // A hint that cannot be given is no hint.
    }
}

void DropExpectedDesktopWallpaper()
{
    wallpaper::DropExpectedOnRootWindow();
}

} // namespace pictoday

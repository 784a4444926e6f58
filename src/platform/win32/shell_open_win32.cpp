#include <windows.h>
#include <shellapi.h>

#include "platform/ShellOpen.h"

namespace pictoday {

namespace {

class Win32ShellOpen final : public IShellOpen {
public:
    void Open(const std::string& target, ShellOwner owner) override
    {
        const HWND window = owner == ShellOwner::Desktop ? GetDesktopWindow() : GetActiveWindow();
        // The result is deliberately not looked at: the shell shows its own
        // complaint when nothing can open the target.
        ShellExecuteA(window, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

} // namespace

IShellOpen& SystemShellOpen()
{
    static Win32ShellOpen shell;
    return shell;
}

} // namespace pictoday

#include <windows.h>

#include "platform/System.h"

namespace pictoday {

std::string ExecutablePath()
{
    char buffer[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return std::string(buffer, n);
}

// The program's own folder always holds the data on Windows.
std::string UserDataFolder()
{
    return {};
}

// The C library here allocates for every thread from one heap already.
void UseOneHeapForEveryThread() {}

} // namespace pictoday

#include <windows.h>

#include "platform/Folders.h"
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

const FolderStyle& SystemFolderStyle()
{
    return kDriveFolders;
}

// One source with the folder controls' rules.
char PathSeparator()
{
    return SystemFolderStyle().Separator;
}

} // namespace pictoday

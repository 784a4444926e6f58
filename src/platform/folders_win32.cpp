#include <windows.h>

#include "platform/Folders.h"

namespace pictoday {

const FolderStyle& SystemFolderStyle()
{
    return kDriveFolders;
}

std::vector<std::string> SystemDrives()
{
    std::vector<std::string> drives;
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(letters & (DWORD(1) << i)))
            continue;
        std::string root = {char('A' + i), ':', '\\'};
        // Letters without a root folder behind them (a mapping that has
        // gone) cannot be browsed.
        const UINT type = GetDriveTypeA(root.c_str());
        if (type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR)
            drives.push_back(std::move(root));
    }
    return drives;
}

} // namespace pictoday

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

bool HidesDotNames()
{
    return false;
}

bool IsHiddenByAttributes(const std::filesystem::directory_entry& entry)
{
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

std::filesystem::path LibraryPath(const std::string& path)
{
    const int size = int(path.size());
    std::wstring wide(std::size_t(MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), int(wide.size()));
    return wide;
}

// A name the code page cannot hold comes back with "?" in it, a name no
// folder has: such a folder cannot be entered.
std::string SystemPath(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    const int size = int(wide.size());
    std::string bytes(std::size_t(WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0,
                                                      nullptr, nullptr)),
                      '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, bytes.data(), int(bytes.size()), nullptr,
                        nullptr);
    return bytes;
}

} // namespace pictoday

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "core/BoundedCall.h"
#include "platform/Folders.h"

namespace pictoday {

namespace {

// A field of the kernel's mount table, its octal escapes ("\040" for a
// blank) undone.
std::string Unescaped(const std::string& field)
{
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            out +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The mounts as the kernel lists them, read from procfs, which never waits
// on a mount: asking each mount about itself would.
std::vector<MountedVolume> MountTable()
{
    std::vector<MountedVolume> volumes;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // id parent dev root MOUNT-POINT options [optional...] - TYPE SOURCE super-options
        std::istringstream fields(line);
        std::string field, mountPoint;
        for (int i = 0; i < 5 && fields >> field; ++i)
            mountPoint = field;
        while (fields >> field && field != "-") {
        }
        MountedVolume volume;
        if (field != "-" || !(fields >> volume.Type >> volume.Device))
            continue;
        volume.Root = Unescaped(mountPoint);
        volume.Device = Unescaped(volume.Device);
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

// Whether the mount's root is a folder, or nothing when it did not answer.
bool IsFolder(const std::string& root)
{
    const auto [folder, ended] =
        CallBounded<bool>(root, SystemFolderStyle(), [root](BoundedFinding<bool>& finding) {
            struct stat st {};
            const bool isDir = ::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            finding.Keep([&](bool& found) { found = isDir; });
        });
    return folder && ended;
}

} // namespace

const FolderStyle& SystemFolderStyle()
{
    return kPosixFolders;
}

std::vector<std::string> SystemDrives()
{
    std::vector<MountedVolume> volumes = MountTable();
    // Only the mounts that could be drives are asked whether they answer:
    // those the rules keep when every root is taken for a folder.
    for (MountedVolume& volume : volumes)
        volume.IsFolder = true;
    const std::vector<std::string> candidates = SelectDrives(volumes);
    for (MountedVolume& volume : volumes)
        volume.IsFolder = false;
    for (const std::string& root : candidates) {
        const bool folder = root == "/" || IsFolder(root);
        for (MountedVolume& volume : volumes)
            if (volume.Root == root)
                volume.IsFolder = folder;
    }
    return SelectDrives(volumes);
}

bool HidesDotNames()
{
    return true;
}

bool IsHiddenByAttributes(const std::filesystem::directory_entry&)
{
    return false;
}

// The bytes are the names.
std::filesystem::path LibraryPath(const std::string& path)
{
    return path;
}
std::string SystemPath(const std::filesystem::path& path)
{
    return path.string();
}

} // namespace pictoday

#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pictoday {

// How a platform writes folders: one root "/" with "/" between parts, or a
// root per drive "C:\" or network share "\\server\share\" with "\" between
// parts ("/" read as "\", letters compared without regard to case).
struct FolderStyle {
    char Separator;
    bool DriveRoots;
    const char* DefaultFolder; // where the folder controls go with nothing stored
};

inline constexpr FolderStyle kPosixFolders{'/', false, "/"};
inline constexpr FolderStyle kDriveFolders{'\\', true, "c:\\"};

// The length of the root a folder text starts with ("/", "C:\", "C:",
// "\\server\share\", "\\server\share", a bare "\"); 0 for a relative text.
std::size_t RootLength(std::string_view text, const FolderStyle& style);

// The absolute form of a folder text: "." and ".." resolved, separators
// single and the style's own, no trailing separator except at a root. A
// relative text is taken from the current folder, a text starting with a
// separator but no drive from the current folder's drive or share. Empty
// stays empty.
std::string NormalizeFolder(std::string_view text, const FolderStyle& style,
                            std::string_view currentFolder);

// The folders from the root down to the (normal) folder itself:
// "/", "/a", "/a/b" or "C:\", "C:\a", "C:\a\b".
std::vector<std::string> FolderChain(const std::string& folder, const FolderStyle& style);

// The last part of a folder, the whole root for a root.
std::string FolderName(const std::string& folder, const FolderStyle& style);

// A subfolder's path: no second separator after a root.
std::string SubfolderPath(const std::string& folder, const std::string& name,
                          const FolderStyle& style);

// Whether the normal path is the normal folder or below it.
bool IsAtOrBelow(std::string_view path, std::string_view folder, const FolderStyle& style);

// A mounted volume as the drive box judges it.
struct MountedVolume {
    std::string Root;   // where it is mounted
    std::string Device; // "/dev/sdb1", "server:/share", "tmpfs"...
    std::string Type;   // "ext4", "vfat", "nfs4"...
    bool IsFolder = true;
};

// The drives offered where there is one root: "/" first, then the mounted
// disks, removable media and network shares one can browse, by path.
// System mounts (/boot, /proc, /sys, /dev, /run except /run/media, /snap),
// pseudo file systems and mounts of single files are left out.
std::vector<std::string> SelectDrives(const std::vector<MountedVolume>& volumes);

// "*" and "?" wildcards, letters compared without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask);

} // namespace pictoday

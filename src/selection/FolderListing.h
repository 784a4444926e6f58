#pragma once
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictoday {

// The folder and file lists of the selection window see the disk through
// these. Names and paths are bytes in the system's encoding.

// The separator the folder texts are written with.
inline constexpr char kFolderSeparator = '/';

// "*" and "?" wildcards, letters compared without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask);

// A name the lists may show: not hidden (no leading dot) and no control
// characters (a line break could not be stored in the schedule). Any other
// bytes are fine: they come back from the widgets unchanged.
bool IsListableName(std::string_view name);

// Orders names alphabetically without regard to case; names that differ
// only in case keep a fixed order. With texts, also gives the text each
// sorted name shows as.
void SortNames(std::vector<std::string>& names, QStringList* texts = nullptr);

// The names of a file list: the listable ones that match the mask, sorted.
std::vector<std::string> SelectFileNames(std::vector<std::string> names, std::string_view mask);

// The absolute form of a folder text: "." and ".." resolved, separators
// single, no trailing separator except at the root "/". A relative text is
// taken from the current folder. Empty stays empty.
std::string NormalizeFolder(std::string_view text);

// The folders from the root down to the folder itself: "/", "/a", "/a/b".
std::vector<std::string> FolderChain(const std::string& folder);

// The last part of a folder text, "/" for the root.
std::string FolderName(const std::string& folder);

// What one read of a folder finds: the listable subfolders, and the
// listable regular files that match the mask with the texts they show as,
// each sorted. Links are followed.
struct FolderContents {
    std::vector<std::string> Subfolders;
    std::vector<std::string> Files;
    QStringList FileTexts;
};

// Nothing when the folder cannot be read; an empty mask lists no files.
std::optional<FolderContents> ReadFolder(const std::string& folder, std::string_view mask);

// A mounted volume as the drive box judges it.
struct MountedVolume {
    std::string Root;   // where it is mounted
    std::string Device; // "/dev/sdb1", "server:/share", "tmpfs"...
    std::string Type;   // "ext4", "vfat", "nfs4"...
    bool IsFolder = true;
};

// The drives offered: "/" first, then the mounted disks, removable media
// and network shares one can browse, by path. System mounts (/boot, /proc,
// /sys, /dev, /run except /run/media, /snap), pseudo file systems and
// mounts of single files are left out.
std::vector<std::string> SelectDrives(const std::vector<MountedVolume>& volumes);

// The volumes mounted now.
std::vector<MountedVolume> MountedVolumes();

} // namespace pictoday

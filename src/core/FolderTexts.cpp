#include "core/FolderTexts.h"

#include <algorithm>
#include <iterator>

#include "core/PlainText.h"

namespace pictoday {

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSeparator(char c, const FolderStyle& style)
{
    return c == style.Separator || (style.DriveRoots && c == '/');
}

bool SameText(std::string_view a, std::string_view b, const FolderStyle& style)
{
    if (!style.DriveRoots)
        return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool HasDrive(std::string_view text, const FolderStyle& style)
{
    return style.DriveRoots && text.size() >= 2 && IsLetter(text[0]) && text[1] == ':';
}

// A network share the text starts with: "\\server\share", or "\\server"
// where no share follows.
struct Share {
    std::string root;       // as the folders write it: "\\server\share\"
    std::size_t length = 0; // of the text it takes, the separator after it left out
};

Share ShareAt(std::string_view text, const FolderStyle& style)
{
    Share share;
    if (!style.DriveRoots || text.size() < 3 || !IsSeparator(text[0], style) ||
        !IsSeparator(text[1], style) || IsSeparator(text[2], style))
        return share;
    const auto partEnd = [&](std::size_t from) {
        while (from < text.size() && !IsSeparator(text[from], style))
            ++from;
        return from;
    };
    const std::size_t server = partEnd(2);
    std::size_t start = server;
    while (start < text.size() && IsSeparator(text[start], style))
        ++start;
    const std::size_t end = partEnd(start);
    share.root = std::string(2, style.Separator);
    share.root.append(text.substr(2, server - 2)) += style.Separator;
    if (end > start)
        share.root.append(text.substr(start, end - start)) += style.Separator;
    share.length = end > start ? end : server;
    return share;
}

} // namespace

std::size_t RootLength(std::string_view text, const FolderStyle& style)
{
    if (HasDrive(text, style))
        return text.size() > 2 && IsSeparator(text[2], style) ? 3 : 2;
    if (const std::size_t share = ShareAt(text, style).length)
        return share < text.size() && IsSeparator(text[share], style) ? share + 1 : share;
    return !text.empty() && IsSeparator(text.front(), style) ? 1 : 0;
}

std::string NormalizeFolder(std::string_view text, const FolderStyle& style,
                            std::string_view currentFolder)
{
    if (text.empty())
        return {};
    std::string full(text);
    if (RootLength(full, style) == 0)
        full = std::string(currentFolder) + style.Separator + full;
    std::string root(1, style.Separator);
    std::string_view rest(full);
    if (HasDrive(full, style)) {
        root.insert(0, full.substr(0, 2));
        rest.remove_prefix(2);
    } else if (Share share = ShareAt(full, style); share.length) {
        root = std::move(share.root);
        rest.remove_prefix(share.length);
    } else if (Share here = ShareAt(currentFolder, style); here.length) {
        root = std::move(here.root);
    } else if (HasDrive(currentFolder, style)) {
        root.insert(0, currentFolder.substr(0, 2));
    }
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const auto cut =
            std::find_if(rest.begin(), rest.end(), [&](char c) { return IsSeparator(c, style); });
        const std::string_view part(rest.data(), std::size_t(cut - rest.begin()));
        rest.remove_prefix(std::min(rest.size(), part.size() + 1));
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += style.Separator;
        out += parts[i];
    }
    return out;
}

std::vector<std::string> FolderChain(const std::string& folder, const FolderStyle& style)
{
    const std::size_t root = RootLength(folder, style);
    std::vector<std::string> chain{folder.substr(0, root)};
    for (std::size_t cut = folder.find(style.Separator, root); cut != std::string::npos;
         cut = folder.find(style.Separator, cut + 1))
        chain.push_back(folder.substr(0, cut));
    if (folder.size() > root)
        chain.push_back(folder);
    return chain;
}

std::string FolderName(const std::string& folder, const FolderStyle& style)
{
    const std::size_t root = RootLength(folder, style);
    if (root > 0 && folder.size() <= root)
        return folder;
    const std::size_t cut = folder.rfind(style.Separator);
    return cut == std::string::npos ? folder : folder.substr(cut + 1);
}

std::string SubfolderPath(const std::string& folder, const std::string& name,
                          const FolderStyle& style)
{
    if (!folder.empty() && folder.back() == style.Separator)
        return folder + name;
    return folder + style.Separator + name;
}

bool IsAtOrBelow(std::string_view path, std::string_view folder, const FolderStyle& style)
{
    if (folder.empty() || path.size() < folder.size() ||
        !SameText(path.substr(0, folder.size()), folder, style))
        return false;
    return path.size() == folder.size() || folder.back() == style.Separator ||
           path[folder.size()] == style.Separator;
}

std::vector<std::string> SelectDrives(const std::vector<MountedVolume>& volumes)
{
    static const std::string_view kSystemMounts[] = {"/boot", "/efi", "/proc", "/sys",
                                                     "/dev",  "/run", "/snap", "/var/lib"};
    static const std::string_view kNetworkTypes[] = {"nfs",  "nfs4",  "cifs",
                                                     "smb3", "smbfs", "fuse.sshfs"};
    std::vector<std::string> drives;
    for (const auto& volume : volumes) {
        const std::string& root = volume.Root;
        if (root.empty() || root.front() != '/' || root == "/" || !volume.IsFolder)
            continue;
        const auto below = [&](std::string_view f) { return IsAtOrBelow(root, f, kPosixFolders); };
        const bool system = std::any_of(std::begin(kSystemMounts), std::end(kSystemMounts), below);
        if (system && !below("/run/media"))
            continue;
        const bool disk = StartsWith(volume.Device, "/dev/");
        const bool share = std::find(std::begin(kNetworkTypes), std::end(kNetworkTypes),
                                     volume.Type) != std::end(kNetworkTypes);
        if (disk || share)
            drives.push_back(root);
    }
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    drives.insert(drives.begin(), "/");
    return drives;
}

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Greedy wildcard walk with one back-track point: linear enough for
    // file names and immune to pathological masks.
    std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || text::LowerAscii(mask[m]) == text::LowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace pictoday

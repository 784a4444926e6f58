#include "selection/FolderListing.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/PlainText.h"
#include "widgets/Text.h"

namespace pictoday {

namespace {

using text::LowerAscii;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The folder itself or anything below it.
bool IsAtOrBelow(std::string_view path, std::string_view folder)
{
    return path == folder || (StartsWith(path, folder) && path.size() > folder.size() &&
                              path[folder.size()] == kFolderSeparator);
}

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string(1, kFolderSeparator) : here.string();
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Greedy wildcard walk with one back-track point: linear enough for
    // file names and immune to pathological masks.
    std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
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

bool IsListableName(std::string_view name)
{
    if (name.empty() || name.front() == '.')
        return false;
    bool plain = true;
    for (const char c : name) {
        if (text::IsControl(c))
            return false;
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    }
    if (plain)
        return true;
    // Control characters beyond ASCII (NEL and the rest of C1).
    const QString text = FromSystem(name);
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

void SortNames(std::vector<std::string>& names, QStringList* texts)
{
    // One key per name, folded once: comparing keys is then a plain
    // comparison of their units.
    struct Entry {
        QString text, key;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        QString text = FromSystem(names[i]);
        QString key = text.toCaseFolded();
        entries.push_back({std::move(text), std::move(key), i});
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const int c = QStringView(a.key).compare(QStringView(b.key));
        return c != 0 ? c < 0 : names[a.index] < names[b.index];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    if (texts) {
        texts->clear();
        texts->reserve(qsizetype(names.size()));
    }
    for (Entry& entry : entries) {
        sorted.push_back(std::move(names[entry.index]));
        if (texts)
            texts->push_back(std::move(entry.text));
    }
    names = std::move(sorted);
}

std::vector<std::string> SelectFileNames(std::vector<std::string> names, std::string_view mask)
{
    std::erase_if(names, [mask](const std::string& name) {
        return !IsListableName(name) || !MatchesMask(name, mask);
    });
    SortNames(names);
    return names;
}

std::string NormalizeFolder(std::string_view text)
{
    if (text.empty())
        return {};
    std::string full(text);
    if (full.front() != kFolderSeparator)
        full = CurrentFolder() + kFolderSeparator + full;
    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        const std::size_t cut = rest.find(kFolderSeparator);
        const std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty())
        return std::string(1, kFolderSeparator);
    std::string out;
    for (const auto part : parts) {
        out += kFolderSeparator;
        out += part;
    }
    return out;
}

std::vector<std::string> FolderChain(const std::string& folder)
{
    std::vector<std::string> chain{std::string(1, kFolderSeparator)};
    for (std::size_t cut = folder.find(kFolderSeparator, 1); cut != std::string::npos;
         cut = folder.find(kFolderSeparator, cut + 1))
        chain.push_back(folder.substr(0, cut));
    if (folder.size() > 1)
        chain.push_back(folder);
    return chain;
}

std::string FolderName(const std::string& folder)
{
    const std::size_t cut = folder.rfind(kFolderSeparator);
    if (folder.size() <= 1 || cut == std::string::npos)
        return folder;
    return folder.substr(cut + 1);
}

std::optional<FolderContents> ReadFolder(const std::string& folder, std::string_view mask)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    if (error)
        return std::nullopt;
    FolderContents contents;
    for (; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // The name first: it rules most entries out without asking the
        // disk what they are.
        if (!IsListableName(name))
            continue;
        std::error_code typeError;
        if (it->is_directory(typeError))
            contents.Subfolders.push_back(std::move(name));
        else if (!mask.empty() && MatchesMask(name, mask) && it->is_regular_file(typeError))
            contents.Files.push_back(std::move(name));
    }
    SortNames(contents.Subfolders);
    SortNames(contents.Files, &contents.FileTexts);
    return contents;
}

std::vector<std::string> SelectDrives(const std::vector<MountedVolume>& volumes)
{
    static const std::string_view kSystemFolders[] = {"/boot", "/efi", "/proc", "/sys",
                                                      "/dev",  "/run", "/snap", "/var/lib"};
    static const std::string_view kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs",
                                                     "fuse.sshfs"};
    std::vector<std::string> drives;
    for (const auto& volume : volumes) {
        const std::string& root = volume.Root;
        if (root.empty() || root.front() != kFolderSeparator || root == "/" || !volume.IsFolder)
            continue;
        const bool system = std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                                        [&](std::string_view f) { return IsAtOrBelow(root, f); });
        if (system && !IsAtOrBelow(root, "/run/media"))
            continue;
        const bool disk = StartsWith(volume.Device, "/dev/");
        const bool share = std::find(std::begin(kNetworkTypes), std::end(kNetworkTypes),
                                     volume.Type) != std::end(kNetworkTypes);
        if (disk || share)
            drives.push_back(root);
    }
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    drives.insert(drives.begin(), std::string(1, kFolderSeparator));
    return drives;
}

std::vector<MountedVolume> MountedVolumes()
{
    std::vector<MountedVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady())
            continue;
        MountedVolume volume;
        volume.Root = ToSystem(storage.rootPath());
        volume.Device = storage.device().toStdString();
        volume.Type = storage.fileSystemType().toStdString();
        volume.IsFolder = QFileInfo(storage.rootPath()).isDir();
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

} // namespace pictoday

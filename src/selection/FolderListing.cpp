#include "selection/FolderListing.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/BoundedCall.h"
#include "core/PlainText.h"
#include "platform/Folders.h"
#include "widgets/Text.h"

namespace pictoday {

namespace {

using text::LowerAscii;

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string(SystemFolderStyle().DefaultFolder) : SystemPath(here);
}

} // namespace

bool IsListableName(std::string_view name)
{
    if (name.empty() || (name.front() == '.' && HidesDotNames()))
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
    // The current folder is asked for only when the text needs it: a
    // relative text, or one starting at a root of no named drive.
    const FolderStyle& style = SystemFolderStyle();
    const std::size_t root = RootLength(text, style);
    const bool fromHere = root == 0 || (style.DriveRoots && root == 1);
    return NormalizeFolder(text, style, fromHere ? CurrentFolder() : std::string());
}

std::vector<std::string> FolderChain(const std::string& folder)
{
    return FolderChain(folder, SystemFolderStyle());
}

std::string FolderName(const std::string& folder)
{
    return FolderName(folder, SystemFolderStyle());
}

namespace {

// What a read of a folder has found so far.
struct Listing {
    bool opened = false;
    std::vector<std::string> subfolders, files;
};

} // namespace

std::optional<FolderContents> ReadFolder(const std::string& folder, std::string_view mask)
{
    // On a thread of its own: the folder may be on a mount that has gone.
    auto [found, ended] = CallBounded<Listing>(
        folder, SystemFolderStyle(),
        [folder, mask = std::string(mask)](BoundedFinding<Listing>& finding) {
            std::error_code error;
            std::filesystem::directory_iterator it(LibraryPath(folder), error), end;
            if (error)
                return;
            finding.Keep([](Listing& listing) { listing.opened = true; });
            for (; !error && it != end; it.increment(error)) {
                std::string name = SystemPath(it->path().filename());
                // The name first: it rules most entries out without asking
                // the disk what they are.
                if (!IsListableName(name)) {
                    finding.Answered();
                    continue;
                }
                std::error_code typeError;
                const bool isFolder = it->is_directory(typeError);
                const bool isFile = !isFolder && !mask.empty() && MatchesMask(name, mask) &&
                                    it->is_regular_file(typeError);
                if ((!isFolder && !isFile) || IsHiddenByAttributes(*it)) {
                    finding.Answered();
                    continue;
                }
                finding.Keep([&](Listing& listing) {
                    (isFolder ? listing.subfolders : listing.files).push_back(std::move(name));
                });
            }
        });
    if (!found.opened)
        return std::nullopt;
    FolderContents contents;
    contents.Subfolders = std::move(found.subfolders);
    contents.Files = std::move(found.files);
    contents.Complete = ended;
    SortNames(contents.Subfolders);
    SortNames(contents.Files, &contents.FileTexts);
    return contents;
}

bool HasStorableName(const std::string& folder)
{
    return !text::HasControl(folder);
}

std::string StartingFolder()
{
    const std::string here = NormalizeFolder(".");
    return HasStorableName(here) ? here : std::string(SystemFolderStyle().DefaultFolder);
}

bool CanEnter(const std::string& folder)
{
    if (!HasStorableName(folder))
        return false;
    // As ReadFolder finds out whether it can read the folder.
    const auto [opened, ended] =
        CallBounded<bool>(folder, SystemFolderStyle(), [folder](BoundedFinding<bool>& finding) {
            std::error_code error;
            const std::filesystem::directory_iterator it(LibraryPath(folder), error);
            finding.Keep([&](bool& opened) { opened = !error; });
        });
    return opened && ended;
}

std::string FolderAfterMove(const std::string& from, std::string_view text)
{
    if (text.empty())
        return from;
    std::string target = NormalizeFolder(text);
    return target != from && CanEnter(target) ? target : from;
}

std::vector<std::string> Drives()
{
    return SystemDrives();
}

} // namespace pictoday

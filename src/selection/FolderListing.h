#pragma once
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FolderTexts.h"
#include "platform/Folders.h"

namespace pictoday {

// The folder and file lists of the selection window see the disk through
// these. Names and paths are bytes in the system's encoding.

// A name the lists may show: no control characters (a line break could
// not be stored in the schedule), and no leading dot where that hides a
// name. Any other bytes are fine: they come back from the widgets unchanged.
bool IsListableName(std::string_view name);

// Orders names alphabetically without regard to case; names that differ
// only in case keep a fixed order. With texts, also gives the text each
// sorted name shows as.
void SortNames(std::vector<std::string>& names, QStringList* texts = nullptr);

// The names of a file list: the listable ones that match the mask, sorted.
std::vector<std::string> SelectFileNames(std::vector<std::string> names, std::string_view mask);

// The folder texts' rules in SystemFolderStyle(), relative texts taken from
// the process's current folder.
std::string NormalizeFolder(std::string_view text);
std::vector<std::string> FolderChain(const std::string& folder);
std::string FolderName(const std::string& folder);

// What one read of a folder finds: the listable subfolders, and the
// listable regular files that match the mask with the texts they show as,
// each sorted, without those the system's attributes hide. Links are
// followed.
struct FolderContents {
    std::vector<std::string> Subfolders;
    std::vector<std::string> Files;
    QStringList FileTexts;
    // False when the read stopped answering part way (a mount whose server
    // has gone): the names are those that came before.
    bool Complete = true;
};

// Nothing when the folder cannot be read, or its opening has not answered
// in time; an empty mask lists no files.
std::optional<FolderContents> ReadFolder(const std::string& folder, std::string_view mask);

// Whether the folder's path could be stored in the schedule: one that could
// not is never entered.
bool HasStorableName(const std::string& folder);
// The folder the folder list starts on: the process's current folder, or
// the default one when its name could not be stored in the schedule.
std::string StartingFolder();
// Whether the folder list may move to the (normal) folder: its name could
// be stored in the schedule and the folder can be read, and answers in time.
bool CanEnter(const std::string& folder);
// Where the folder list, standing on `from`, stands after it is asked to
// move to the text: the text's normal form, or `from` when the text is
// empty or that folder cannot be entered. Reads no names.
std::string FolderAfterMove(const std::string& from, std::string_view text);

// The drives offered: the system's, see SelectDrives for one root.
std::vector<std::string> Drives();

} // namespace pictoday

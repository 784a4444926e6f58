#include <windows.h>

#include <QListWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include "TempDir.h"
#include "platform/Folders.h"
#include "selection/FolderControls.h"
#include "selection/FolderListing.h"
#include "widgets/Text.h"

using namespace pictoday;

namespace {

// Sets the attributes as a user would, with the system's own attrib.
void Attrib(const std::string& flags, const std::string& path)
{
    const std::string command = "attrib " + flags + " \"" + path + "\" >NUL";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Takes the attributes off again, so that the folder can be removed.
struct PlainAgain {
    std::vector<std::string> paths;
    ~PlainAgain()
    {
        for (const std::string& path : paths)
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
};

} // namespace

// The lists leave out what Windows marks hidden or system; read-only and
// archive files are listed, and a name that begins with "." is a name like
// any other. (Wine, unlike Windows, marks such names hidden unless told
// otherwise: tests/windows/wine-run tells it.)
TEST(WindowsFolderListing, LeavesOutHiddenAndSystemEntriesByTheirAttributes)
{
    TempDir tmp;
    PlainAgain plain;
    const std::string folder = NormalizeFolder(tmp.Dir());
    const std::pair<const char*, const char*> files[] = {
        {"plain.bmp", ""},     {".dot.bmp", ""}, {"hidden.bmp", "+h"},  {"system.bmp", "+s"},
        {"both.bmp", "+h +s"}, {"ro.bmp", "+r"}, {"archive.bmp", "+a"},
    };
    const std::pair<const char*, const char*> folders[] = {
        {"sub", ""}, {".dotted", ""}, {"hidden", "+h"}, {"system", "+s"}};
    for (const auto& [name, flags] : files) {
        const std::string path = folder + "\\" + name;
        WriteBytes(path, "BM");
        plain.paths.push_back(path);
        if (*flags)
            Attrib(flags, path);
    }
    for (const auto& [name, flags] : folders) {
        const std::string path = folder + "\\" + name;
        std::filesystem::create_directory(path);
        plain.paths.push_back(path);
        if (*flags)
            Attrib(flags, path);
    }
    const DWORD hidden = GetFileAttributesA((folder + "\\hidden.bmp").c_str());
    if (hidden == INVALID_FILE_ATTRIBUTES || !(hidden & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "the file system under " << folder << " keeps no DOS attributes";

    const auto contents = ReadFolder(folder, "*.bmp");
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->Files,
              (std::vector<std::string>{".dot.bmp", "archive.bmp", "plain.bmp", "ro.bmp"}));
    EXPECT_EQ(contents->Subfolders, (std::vector<std::string>{".dotted", "sub"}));
}

// A network share is a root of its own: the folder list stands on it and
// climbs no higher, the drive box shows it, and a current folder on it is
// where the list starts and what a text from a bare "\" is taken from.
// Wine serves \\server\share from the prefix's dosdevices\unc\server\share.
TEST(WindowsFolderListing, ANetworkShareIsARoot)
{
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix)
        GTEST_SKIP() << "no Wine prefix to serve a share from";
    std::string served = std::string("Z:") + prefix + "/dosdevices/unc/server/share/pics";
    std::replace(served.begin(), served.end(), '/', '\\');
    std::filesystem::create_directories(LibraryPath(served + "\\2004"));
    WriteBytes(served + "\\b.bmp", "BM");
    WriteBytes(served + "\\a.bmp", "BM");
    const std::string root = "\\\\server\\share\\", pics = root + "pics";
    if (!std::filesystem::is_directory(LibraryPath(pics)))
        GTEST_SKIP() << "this Wine serves no share from " << served;

    TDriveComboBox drives;
    TDirectoryListBox list;
    TFileListBox files;
    files.SetMask("*.bmp");
    list.SetFileList(&files);
    drives.SetDirList(&list);
    files.ApplyFilePath("//server/share/pics/");
    EXPECT_EQ(list.Directory(), pics);
    EXPECT_EQ(files.Names(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    std::vector<std::string> rows;
    for (int row = 0; row < list.count(); ++row)
        rows.push_back(ToSystem(list.item(row)->text()));
    EXPECT_EQ(rows, (std::vector<std::string>{root, "pics", "2004"}));
    EXPECT_EQ(drives.Drive(), root);
    EXPECT_EQ(ToSystem(drives.currentText()), root);
    files.ApplyFilePath(pics + "\\..\\..");
    EXPECT_EQ(list.Directory(), root);

    char before[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof before, before);
    ASSERT_TRUE(SetCurrentDirectoryA(pics.c_str()));
    EXPECT_EQ(StartingFolder(), pics);
    EXPECT_EQ(NormalizeFolder("\\pics\\2004"), pics + "\\2004");
    EXPECT_EQ(NormalizeFolder("2004"), pics + "\\2004");
    SetCurrentDirectoryA(before);
}

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include "TempDir.h"
#include "selection/FolderListing.h"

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
        {"plain.bmp", ""},    {".dot.bmp", ""},  {"hidden.bmp", "+h"}, {"system.bmp", "+s"},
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

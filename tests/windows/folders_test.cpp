#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Folders.h"

using namespace pictoday;

// Wine gives every prefix C: (its own drive) and Z: (the host's "/").
TEST(WindowsFolders, DrivesAreTheSystemsLettersWithTheirRoots)
{
    const std::vector<std::string> drives = SystemDrives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:\\"), drives.end());
    EXPECT_NE(std::find(drives.begin(), drives.end(), "Z:\\"), drives.end());
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    for (const auto& drive : drives) {
        EXPECT_EQ(RootLength(drive, SystemFolderStyle()), drive.size()) << drive;
        EXPECT_EQ(drive.size(), 3u) << drive;
    }
    EXPECT_EQ(SystemFolderStyle().DefaultFolder, std::string("c:\\"));
}

TEST(WindowsFolders, NamesCrossToTheLibraryInTheCodePage)
{
    // "café" in the code page Wine's prefixes use (1252).
    const std::string name = "C:\\caf\xe9";
    EXPECT_EQ(LibraryPath(name).wstring(), L"C:\\caf\u00e9");
    EXPECT_EQ(SystemPath(LibraryPath(name)), name);
    EXPECT_EQ(SystemPath(std::filesystem::path(L"\u4e2d")), "?") << "not in the code page";
}

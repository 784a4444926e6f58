#include <gtest/gtest.h>

#include "core/FolderTexts.h"

using namespace pictoday;

namespace {

struct StyleCase {
    const char* name;
    const FolderStyle& style;
    const char* here; // the current folder relative texts are taken from
};

const StyleCase kPosix{"posix", kPosixFolders, "/home/anna"};
const StyleCase kDrives{"drives", kDriveFolders, "D:\\work"};
const StyleCase kShare{"drives, on a share", kDriveFolders, "\\\\server\\share\\work"};

} // namespace

TEST(FolderTexts, RootsInBothStyles)
{
    struct Case {
        const StyleCase& in;
        const char* text;
        std::size_t root;
    };
    const Case cases[] = {
        {kPosix, "/a", 1},
        {kPosix, "a", 0},
        {kPosix, "//srv/pub", 1},
        {kDrives, "C:\\a", 3},
        {kDrives, "C:a", 2},
        {kDrives, "\\a", 1},
        {kDrives, "\\\\srv\\pub\\a", 10},
        {kDrives, "\\\\srv\\pub\\", 10},
        {kDrives, "\\\\srv\\pub", 9},
        {kDrives, "//srv/pub/a", 10},
        {kDrives, "\\\\\\a", 1}, // three in a row name no server
        {kDrives, "a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RootLength(c.text, c.in.style), c.root) << c.in.name << " " << c.text;
}

TEST(FolderTexts, NormalFormsInBothStyles)
{
    struct Case {
        const StyleCase& in;
        const char* text;
        const char* normal;
    };
    const Case cases[] = {
        {kPosix, "/", "/"},
        {kPosix, "//", "/"},
        {kPosix, "/a/b/", "/a/b"},
        {kPosix, "/a//b", "/a/b"},
        {kPosix, "/a/./b/..", "/a"},
        {kPosix, "/..", "/"},
        {kPosix, "", ""},
        {kPosix, "rel", "/home/anna/rel"},
        {kPosix, "../x", "/home/x"},
        {kPosix, "a\\b", "/home/anna/a\\b"}, // a backslash is part of a name here
        {kPosix, "C:\\pics", "/home/anna/C:\\pics"},
        {kDrives, "C:\\", "C:\\"},
        {kDrives, "c:\\", "c:\\"}, // the default keeps its letter as written
        {kDrives, "C:", "C:\\"},
        {kDrives, "C:/", "C:\\"},
        {kDrives, "C:\\pics", "C:\\pics"},
        {kDrives, "C:/pics/2004/", "C:\\pics\\2004"},
        {kDrives, "C:\\pics\\\\sea", "C:\\pics\\sea"},
        {kDrives, "C:\\pics\\.\\a\\..", "C:\\pics"},
        {kDrives, "C:\\..", "C:\\"},
        {kDrives, "\\pics", "D:\\pics"},
        {kDrives, "rel", "D:\\work\\rel"},
        {kDrives, "..\\x", "D:\\x"},
        {kDrives, "", ""},
        {kPosix, "//server/share/pics", "/server/share/pics"}, // no shares here
        {kDrives, "\\\\server\\share\\pics", "\\\\server\\share\\pics"},
        {kDrives, "\\\\server\\share", "\\\\server\\share\\"},
        {kDrives, "\\\\server\\share\\", "\\\\server\\share\\"},
        {kDrives, "//server/share/pics/", "\\\\server\\share\\pics"},
        {kDrives, "\\\\server\\share\\a\\\\b", "\\\\server\\share\\a\\b"},
        {kDrives, "\\\\server\\share\\a\\..\\..", "\\\\server\\share\\"}, // not above the share
        {kDrives, "\\\\server", "\\\\server\\"},
        {kShare, "rel", "\\\\server\\share\\work\\rel"},
        {kShare, "..\\..\\x", "\\\\server\\share\\x"},
        {kShare, "\\pics", "\\\\server\\share\\pics"},
        {kShare, "\\\\other\\docs", "\\\\other\\docs\\"},
        {kShare, "C:\\pics", "C:\\pics"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeFolder(c.text, c.in.style, c.in.here), c.normal)
            << c.in.name << " " << c.text;
}

TEST(FolderTexts, ChainsNamesAndJoinsInBothStyles)
{
    struct Case {
        const StyleCase& in;
        std::string folder;
        std::vector<std::string> chain;
        std::string name;
        std::string sub; // the folder joined with "x"
    };
    const Case cases[] = {
        {kPosix, "/", {"/"}, "/", "/x"},
        {kPosix, "/a", {"/", "/a"}, "a", "/a/x"},
        {kPosix, "/a/b", {"/", "/a", "/a/b"}, "b", "/a/b/x"},
        {kDrives, "C:\\", {"C:\\"}, "C:\\", "C:\\x"},
        {kDrives, "C:\\a", {"C:\\", "C:\\a"}, "a", "C:\\a\\x"},
        {kDrives, "C:\\a\\b", {"C:\\", "C:\\a", "C:\\a\\b"}, "b", "C:\\a\\b\\x"},
        {kDrives, "\\\\srv\\pub\\", {"\\\\srv\\pub\\"}, "\\\\srv\\pub\\", "\\\\srv\\pub\\x"},
        {kDrives,
         "\\\\srv\\pub\\a\\b",
         {"\\\\srv\\pub\\", "\\\\srv\\pub\\a", "\\\\srv\\pub\\a\\b"},
         "b",
         "\\\\srv\\pub\\a\\b\\x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderChain(c.folder, c.in.style), c.chain) << c.in.name << " " << c.folder;
        EXPECT_EQ(FolderName(c.folder, c.in.style), c.name) << c.in.name << " " << c.folder;
        EXPECT_EQ(SubfolderPath(c.folder, "x", c.in.style), c.sub) << c.in.name << " " << c.folder;
    }
}

TEST(FolderTexts, WhichFolderHoldsAPath)
{
    struct Case {
        const StyleCase& in;
        const char* path;
        const char* folder;
        bool holds;
    };
    const Case cases[] = {
        {kPosix, "/a/b", "/", true},
        {kPosix, "/a/b", "/a", true},
        {kPosix, "/a", "/a", true},
        {kPosix, "/ab", "/a", false},
        {kPosix, "/A/b", "/a", false},
        {kDrives, "C:\\a", "C:\\", true},
        {kDrives, "c:\\a", "C:\\", true}, // letters without regard to case
        {kDrives, "C:\\pics\\a", "c:\\PICS", true},
        {kDrives, "C:\\picsx", "C:\\pics", false},
        {kDrives, "D:\\a", "C:\\", false},
        {kDrives, "C:\\", "C:\\", true},
        {kDrives, "\\\\srv\\pub\\a", "\\\\SRV\\pub\\", true},
        {kDrives, "\\\\srv\\public\\a", "\\\\srv\\pub", false},
        {kDrives, "C:\\srv\\pub\\a", "\\\\srv\\pub\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAtOrBelow(c.path, c.folder, c.in.style), c.holds)
            << c.in.name << " " << c.path << " in " << c.folder;
}

TEST(FolderTexts, MaskMatchesWithoutRegardToCase)
{
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"sea.bmp", "*.bmp", true},      {"SEA.BMP", "*.bmp", true},
        {"a.Bmp", "*.bmp", true},        {"sea.bmpx", "*.bmp", false},
        {"sea.bmp.txt", "*.bmp", false}, {"x.bmp.bmp", "*.bmp", true},
        {"bmp", "*.bmp", false},         {"sea_bmp", "*.bmp", false},
        {"ab.bmp", "?b.bmp", true},      {"b.bmp", "?b.bmp", false},
        {"anything", "*", true},         {"a*b.bmp", "a*b*.bmp", true},
        {"aXbYZ.bmp", "a*b*.bmp", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

TEST(FolderTexts, DrivesAreTheRootAndTheDataVolumes)
{
    const std::vector<MountedVolume> volumes = {
        {"/", "/dev/sda2", "ext4", true},
        {"/proc", "proc", "proc", true},
        {"/sys/fs/cgroup", "cgroup2", "cgroup2", true},
        {"/dev/shm", "tmpfs", "tmpfs", true},
        {"/boot/efi", "/dev/sda1", "vfat", true},
        {"/run/user/1000", "tmpfs", "tmpfs", true},
        {"/snap/core/1", "/dev/loop3", "squashfs", true},
        {"/run/media/anna/STICK", "/dev/sdb1", "vfat", true},
        {"/media/cdrom", "/dev/sr0", "iso9660", true},
        {"/home", "/dev/sda3", "ext4", true},
        {"/mnt/nas", "nas:/pictures", "nfs4", true},
        {"/etc/hosts", "/dev/sda2", "ext4", false}, // a container's bind-mounted file
        {"/media/cdrom", "/dev/sr0", "iso9660", true},
    };
    EXPECT_EQ(SelectDrives(volumes),
              (std::vector<std::string>{"/", "/home", "/media/cdrom", "/mnt/nas",
                                        "/run/media/anna/STICK"}));
    EXPECT_EQ(SelectDrives({}), std::vector<std::string>{"/"});
}

// The schedule's engine on the disk, through the system's file system: the
// lines and bytes it leaves, the files it cannot open or replace, and where
// a copy of the program keeps its data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ForwardingFileSystem.h"
#include "MemoryFileSystem.h"
#include "SearchPaths.h"
#include "TempDir.h"
#include "core/Errors.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

using namespace pictoday;
using namespace std::chrono;
using Lines = std::vector<std::string>;

namespace {

// Fixture of the parameterised engine tests. Each run gets its own temporary folder, with paths
// laid out as for a program that keeps its data beside it, and works there through the real file
// system. The data folder is only named here, so a test starts with neither folder nor schedule
// file.
class Engine : public SearchPathTest {
protected:
    IFileSystem& fs = SystemFileSystem();
    TempDir tmp;
    // Built from tmp, so it must stay declared after it: members are initialised in the order of
    // their declaration. The joins are plain text and count on tmp.Dir() ending in a slash.
    ProgramPaths paths{tmp.Dir(), tmp.Dir() + "data/", tmp.Dir() + "data/shedule.dat"};

    // Loads `content` as the schedule and returns an engine on it.
    TIniFile32 EngineOn(const std::string& content)
    {
        // The result goes unchecked because a test may call this in a loop: from the second call
        // on mkdir fails with EEXIST, and the folder is there as needed.
        mkdir(paths.DataDir.c_str(), 0777);
        WriteBytes(paths.ScheduleFile, content);
        // The engine reads the file while it is constructed, so the content must be on the disk
        // before this line.
        return TIniFile32(paths.ScheduleFile, fs);
    }
    // Reads the file anew at each call, so a check sees what was saved and not the lines an engine
    // still holds in memory.
    std::string OnDisk() const { return ReadBytes(paths.ScheduleFile); }
};

// Takes year, month, day, while section names put the day first: D(2004, 3, 5) stands for the
// section [05\03\2004].
Date D(int y, unsigned m, unsigned d)
{
    return Date{year{y}, month{m}, day{d}};
}

} // namespace

// TEST_P bodies run only for a suite that has been instantiated with parameters, so the fixture
// has to be named here.
PICTODAY_BOTH_SEARCH_PATHS(Engine);

TEST_P(Engine, WorkedExampleGivesTheExactLinesAndSizes)
{
    StoreScheduleEntry(fs, paths, "C:\\Images\\sea.bmp", 0, D(2004, 3, 5));
    EXPECT_EQ(OnDisk(), "\r\n[05\\03\\2004]\r\nWall=C:\\Images\\sea.bmp\r\nTile=0\r\n");
    EXPECT_EQ(OnDisk().size(), 48u);

    StoreScheduleEntry(fs, paths, "C:\\Images\\hill.bmp", 1, D(2004, 3, 6));
    // The new section has one letter more in its file name than the first, so 48 + 49 = 97.
    EXPECT_EQ(OnDisk().size(), 97u);

    // A day that is already stored is changed where it stands, ahead of the later section, and not
    // moved to the end. The new name is one letter longer and -1 one character longer than 0, so
    // the size goes from 97 to 99.
    StoreScheduleEntry(fs, paths, "C:\\Images\\lake.bmp", -1, D(2004, 3, 5));
    EXPECT_EQ(OnDisk(), "\r\n[05\\03\\2004]\r\nWall=C:\\Images\\lake.bmp\r\nTile=-1\r\n"
                        "\r\n[06\\03\\2004]\r\nWall=C:\\Images\\hill.bmp\r\nTile=1\r\n");
    EXPECT_EQ(OnDisk().size(), 99u);

    auto entry = ReadScheduleEntry(fs, paths.ScheduleFile, D(2004, 3, 5));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Wall, "C:\\Images\\lake.bmp");
    EXPECT_EQ(entry->DisplayMode, -1);
}

TEST_P(Engine, LineEndsOfEveryKindReadAsTheSameLinesAndComeBackAsCrLf)
{
    // CR LF counts as one line end, and a lone CR or a lone LF as one each. A line end closes a
    // line and does not open another, so a file of just CR LF holds one empty line while an empty
    // file holds none.
    const struct {
        std::string content;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR is two line ends
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"  a = b \r\nlast", {"  a = b ", "last"}}, // nothing trimmed, last line kept
    };
    for (const auto& c : cases) {
        // PrintToString shows the CR and LF characters as escapes; printed raw, the cases could
        // not be told apart in a failure message.
        SCOPED_TRACE(::testing::PrintToString(c.content));
        TIniFile32 ini = EngineOn(c.content);
        EXPECT_EQ(ini.Lines(), c.lines);
        // Nothing was changed since loading, so this shows that Save alone is enough to turn the
        // line ends into CR LF.
        ini.Save();
        EXPECT_EQ(OnDisk(), TIniFile32::JoinLines(c.lines));
    }
}

TEST_P(Engine, SectionScanFollowsTheFirstMatchAndStopsAtTheNextHeader)
{
    TIniFile32 ini = EngineOn("[01\\01\\2005] \r\n" // blank after "]": not this day
                              "Wall=blank.bmp\r\n"
                              "\r\n"
                              "[02\\01\\2005]\r\n"
                              "wall=lower.bmp\r\n" // other case: another key
                              "\r\n"
                              "[03\\01\\2005]\r\n"
                              "Wall=first.bmp\r\n"
                              "Wall=second.bmp\r\n"
                              "\r\n"
                              "[03\\01\\2005]\r\n" // a second copy is never seen
                              "Wall=copy.bmp\r\n"
                              "Tile=1\r\n"
                              "\r\n"
                              "[04\\01\\2005]\r\n"
                              "Wall=no-tile.bmp\r\n"
                              "\r\n"
                              "[AbC]\r\n"
                              "Tile=1\r\n"
                              "\r\n"
                              "[05\\01\\2005]"); // header at the end, no keys

    EXPECT_EQ(ini.ReadString("01\\01\\2005", "Wall", "none"), "none");
    EXPECT_EQ(ini.ReadString("02\\01\\2005", "Wall", "none"), "none");
    EXPECT_EQ(ini.ReadString("03\\01\\2005", "Wall", "none"), "first.bmp");
    // The first [03\01\2005] section has no Tile line. The Tile=1 in the second copy must not be
    // found, so the default of 7 comes back.
    EXPECT_EQ(ini.ReadInteger("03\\01\\2005", "Tile", 7), 7);
    EXPECT_EQ(ini.ReadInteger("abc", "Tile", 0), 1); // headers ignore letter case
    EXPECT_EQ(ini.ReadString("05\\01\\2005", "Wall", "none"), "none");

    Lines expected = ini.Lines();
    ini.WriteString("03\\01\\2005", "Wall", "new.bmp");
    expected[7] = "Wall=new.bmp"; // the first one is replaced, the second stays
    ini.WriteString("04\\01\\2005", "Wall", "w.bmp");
    expected[15] = "Wall=w.bmp";
    // A key its section lacks goes in just before the next header. Here that is index 17, the
    // place of [AbC]. The later insertion at 6 lies higher up, so it needs no correction for this
    // one; swapping the two would shift this index to 18.
    ini.WriteString("04\\01\\2005", "Tile", "0");
    expected.insert(expected.begin() + 17, "Tile=0"); // before the next header, after the gap
    ini.WriteString("02\\01\\2005", "Wall", "upper.bmp");
    expected.insert(expected.begin() + 6, "Wall=upper.bmp");
    ini.WriteString("05\\01\\2005", "Wall", "end.bmp");
    expected.push_back("Wall=end.bmp");
    // The header with a blank after its bracket does not match this day, so the write finds no
    // section and appends a new one: an empty line, the header and the key.
    ini.WriteString("01\\01\\2005", "Wall", "fresh.bmp");
    expected.insert(expected.end(), {"", "[01\\01\\2005]", "Wall=fresh.bmp"});

    EXPECT_EQ(ini.Lines(), expected);
    // Save was never called here: each WriteString puts its change on the disk itself.
    EXPECT_EQ(OnDisk(), TIniFile32::JoinLines(expected));
}

TEST_P(Engine, EntryRulesForDefaultsAndTheNoEntryText)
{
    // The returned engine is dropped at once; the call is there to put the file in place.
    // ReadScheduleEntry opens it afresh from its path.
    EngineOn("\r\n[01\\02\\2006]\r\nWall=Pas de papier\r\nTile=1\r\n"
             "\r\n[02\\02\\2006]\r\nWall=\r\nTile=1\r\n"
             "\r\n[03\\02\\2006]\r\nWall=x.bmp\r\nTile=abc\r\n"
             "\r\n[04\\02\\2006]\r\nTile=1\r\n"
             "\r\n[05\\02\\2006]\r\nWall=pas de papier\r\n");
    // The exact text "Pas de papier" means that the day has no entry, even with a Tile line
    // present. The comparison minds letter case, so the lower-case spelling of 5 February further
    // down is an ordinary wallpaper name.
    EXPECT_FALSE(ReadScheduleEntry(fs, paths.ScheduleFile, D(2006, 2, 1)));
    // A Wall key with nothing after the "=" is still an entry, unlike a day whose Wall key is
    // missing, such as 4 February.
    auto empty = ReadScheduleEntry(fs, paths.ScheduleFile, D(2006, 2, 2));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Wall, "");
    EXPECT_EQ(empty->DisplayMode, 1);
    // A Tile value that is not a number reads as 0, and the entry itself stays valid.
    EXPECT_EQ(ReadScheduleEntry(fs, paths.ScheduleFile, D(2006, 2, 3))->DisplayMode, 0);
    EXPECT_FALSE(ReadScheduleEntry(fs, paths.ScheduleFile, D(2006, 2, 4)));
    EXPECT_EQ(ReadScheduleEntry(fs, paths.ScheduleFile, D(2006, 2, 5))->Wall, "pas de papier");
    EXPECT_FALSE(ReadScheduleEntry(fs, paths.ScheduleFile, D(2006, 2, 6)));
}

TEST_P(Engine, PathThroughABracketFolderIsStoredAndFoundAgain)
{
    const std::string wall = "/home/ann/[2004] Holiday/sea=blue.bmp";
    StoreScheduleEntry(fs, paths, wall, 1, D(2004, 8, 1));
    // Storing the day again has to find its lines again. If the bracket inside the path were taken
    // for a header, or the value cut at its second "=", the file would not end up as this one
    // section with the new Tile.
    StoreScheduleEntry(fs, paths, wall, 0, D(2004, 8, 1));
    EXPECT_EQ(OnDisk(), "\r\n[01\\08\\2004]\r\nWall=" + wall + "\r\nTile=0\r\n");
    EXPECT_EQ(ReadScheduleEntry(fs, paths.ScheduleFile, D(2004, 8, 1))->Wall, wall);
}

TEST_P(Engine, ValueHoldingALineBreakIsRefusedBeforeAnythingIsWritten)
{
    StoreScheduleEntry(fs, paths, "a.bmp", 0, D(2004, 1, 1));
    const std::string before = OnDisk();
    // The first value would smuggle a section header into the file. A lone LF or CR is refused as
    // well, since the engine reads either one as a line end.
    for (const char* wall : {"evil\r\n[01\\01\\2004]", "x\ny.bmp", "x\ry.bmp"}) {
        EXPECT_THROW(StoreScheduleEntry(fs, paths, wall, 1, D(2004, 1, 2)), Exception);
        EXPECT_EQ(OnDisk(), before);
    }
}

TEST_P(Engine, WriteFailuresReportCannotCreateAndLeaveTheFileAsItWas)
{
    // A data folder whose parent is missing cannot be made: nothing is written.
    ProgramPaths lost{paths.ProgramDir, tmp / "missing/data/", tmp / "missing/data/shedule.dat"};
    try {
        StoreScheduleEntry(fs, lost, "a.bmp", 0, D(2004, 1, 1));
        // FAIL records the failure and returns from the test; it throws nothing that the handler
        // below could catch.
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_STREQ(e.what(), ("Cannot create file " + lost.ScheduleFile).c_str());
    }
    EXPECT_FALSE(fs.FileExists(lost.ScheduleFile));

    // A file without write bits is refused, also for root; the engine keeps
    // its changed lines, the disk keeps the old bytes, Tile is not tried.
    StoreScheduleEntry(fs, paths, "a.bmp", 0, D(2004, 1, 1));
    const std::string before = OnDisk();
    chmod(paths.ScheduleFile.c_str(), 0444);
    TIniFile32 ini(paths.ScheduleFile, fs);
    EXPECT_THROW(ini.WriteString("01\\01\\2004", "Wall", "b.bmp"), EFCreateError);
    // Index 2 is the Wall line, after the empty line and the header. The change stays in memory
    // although saving it failed, so the engine and the disk now differ.
    EXPECT_EQ(ini.Lines()[2], "Wall=b.bmp");
    EXPECT_EQ(OnDisk(), before);
    EXPECT_THROW(StoreScheduleEntry(fs, paths, "b.bmp", 1, D(2004, 1, 1)), EFCreateError);
    EXPECT_EQ(OnDisk(), before);
    // ...and it can still be read in full.
    EXPECT_EQ(ReadScheduleEntry(fs, paths.ScheduleFile, D(2004, 1, 1))->Wall, "a.bmp");
}

TEST_P(Engine, UnreadableFileFailsConstructionWithCannotOpen)
{
    // As root every mode can be read, so a pipe in the file's place stands
    // for a file that cannot be opened; it must not hang the program.
    mkdir(paths.DataDir.c_str(), 0777);
    // A blocking open of a pipe for reading waits until somebody opens it for writing, and nobody
    // does so here.
    ASSERT_EQ(mkfifo(paths.ScheduleFile.c_str(), 0644), 0);
    try {
        TIniFile32 ini(paths.ScheduleFile, fs);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(), ("Cannot open file " + paths.ScheduleFile).c_str());
    }
}

TEST_P(Engine, TrashAsksOnlyWhenThereIsAFileAndDeletesOnlyOnYes)
{
    int asked = 0;
    // The comma expression counts the question and then gives the answer, so asked tells how often
    // the user would have been asked.
    TrashSchedule(fs, paths.ScheduleFile, [&] { return ++asked, true; });
    EXPECT_EQ(asked, 0);

    StoreScheduleEntry(fs, paths, "a.bmp", 0, D(2004, 1, 1));
    TrashSchedule(fs, paths.ScheduleFile, [&] { return ++asked, false; });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs.FileExists(paths.ScheduleFile));

    TrashSchedule(fs, paths.ScheduleFile, [&] { return ++asked, true; });
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fs.FileExists(paths.ScheduleFile));
    EXPECT_TRUE(fs.DirectoryExists(paths.DataDir));
    // With the schedule file gone, a read yields no entry and raises no error.
    EXPECT_FALSE(ReadScheduleEntry(fs, paths.ScheduleFile, D(2004, 1, 1)));
}

namespace {
// The disk, except that the program's folder refuses new entries, as an
// installed copy's folder does for an ordinary user.
struct ReadOnlyProgramFolder final : pictoday::testing::ForwardingFileSystem {
    std::string programDir;
    ReadOnlyProgramFolder() : ForwardingFileSystem(SystemFileSystem()) {}
    bool CanCreateIn(const std::string& p) override
    {
        // The folders are compared as plain text, so programDir must be spelled as the code under
        // test passes it, closing slash included. Other folders get the real file system's answer.
        return p != programDir && ForwardingFileSystem::CanCreateIn(p);
    }
};
} // namespace

TEST(ProgramPathsRule, DataBesideTheProgramUnlessItsFolderIsReadOnly)
{
    TempDir tmp;
    ReadOnlyProgramFolder fs;
    fs.programDir = tmp / "bin/";
    std::filesystem::create_directory(tmp / "bin");
    const std::string userData = tmp / "home/.local/share/pictoday/";

    ProgramPaths p = DerivePaths(SystemFileSystem(), tmp / "bin/pictoday", userData, '/');
    EXPECT_EQ(p.ProgramDir, tmp / "bin/");
    EXPECT_EQ(p.DataDir, tmp / "bin/data/");
    EXPECT_EQ(p.ScheduleFile, tmp / "bin/data/shedule.dat");

    // The call before this one has only named bin/data and not made it. Had it been created, it
    // would win here too and the user's folder would not be chosen.
    p = DerivePaths(fs, tmp / "bin/pictoday", userData, '/');
    EXPECT_EQ(p.DataDir, userData + "data/");
    EXPECT_EQ(p.ScheduleFile, userData + "data/shedule.dat");
    // The parents exist, so the first store makes the data folder itself.
    EXPECT_TRUE(fs.DirectoryExists(userData));
    StoreScheduleEntry(fs, p, "a.bmp", 0, D(2004, 1, 1));
    EXPECT_TRUE(fs.FileExists(p.ScheduleFile));

    // A data folder already beside the program wins even there.
    std::filesystem::create_directory(tmp / "bin/data");
    EXPECT_EQ(DerivePaths(fs, tmp / "bin/pictoday", userData, '/').DataDir, tmp / "bin/data/");
}

TEST(ProgramPathsRule, AnInstalledCopyKeepsItsDataInTheUsersFolderWhoeverRunsIt)
{
    // The cases give the order of the rules. The mark decides first and sends the data to the
    // user's folder if there is one. Without the mark, a data folder beside the program wins, then
    // a program folder that takes new entries, and last the user's folder.
    const struct {
        const char* what;
        bool marked, dataBeside, folderReadOnly, noUserFolder;
        bool besideExpected;
    } cases[] = {
        {"build tree or portable folder", false, false, false, false, true},
        {"portable folder with its data", false, true, false, false, true},
        {"portable folder that takes no data folder", false, false, true, false, false},
        // As root the installed folder is writable: the mark decides.
        {"installed, folder writable", true, false, false, false, false},
        {"installed, a data folder left beside", true, true, false, false, false},
        {"installed, folder read-only", true, false, true, false, false},
        {"installed, no user folder to go to", true, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no mark or data folder of an earlier case can sway
        // the next.
        TempDir tmp;
        ReadOnlyProgramFolder fs;
        fs.programDir = c.folderReadOnly ? tmp / "lib/" : "";
        std::filesystem::create_directories(tmp / "lib");
        if (c.marked)
            WriteBytes(tmp / "lib/installed", "");
        if (c.dataBeside)
            std::filesystem::create_directory(tmp / "lib/data");
        const std::string userData = c.noUserFolder ? "" : tmp / "share/pictoday/";
        const std::string dataDir = c.besideExpected ? tmp / "lib/data/" : userData + "data/";

        // Looked up ahead, the same paths, with no folder made.
        const ProgramPaths ahead = LookUpPaths(fs, tmp / "lib/pictoday", userData, '/');
        // This has to come before DerivePaths, which makes the missing parents of the user's
        // folder; afterwards the check that nothing was created would fail.
        EXPECT_EQ(ahead.ProgramDir, tmp / "lib/");
        EXPECT_EQ(ahead.ScheduleFile, dataDir + "shedule.dat");
        EXPECT_FALSE(std::filesystem::exists(tmp / "share"));

        const ProgramPaths p = DerivePaths(fs, tmp / "lib/pictoday", userData, '/');
        EXPECT_EQ(p.ProgramDir, tmp / "lib/");
        EXPECT_EQ(p.DataDir, dataDir);
        EXPECT_EQ(p.ScheduleFile, dataDir + "shedule.dat");
        if (!c.besideExpected) {
            StoreScheduleEntry(fs, p, "a.bmp", 0, D(2004, 1, 1));
            EXPECT_TRUE(fs.FileExists(userData + "data/shedule.dat"));
            // The store must leave the program's folder as it was: a data folder is there just
            // when the test made one itself.
            EXPECT_EQ(std::filesystem::exists(tmp / "lib/data"), c.dataBeside);
        }
    }
}

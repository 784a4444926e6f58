// Update and Create hold their saves back and save once: the bytes must be
// those the write-by-write engine leaves. (Their failures, on the disk, are
// in tests/linux/deferred_save_disk_test.cpp.)
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "ScheduleActions.h"
#include "core/Errors.h"
#include "schedule/IniFiles32.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

const ProgramPaths kPaths{"/p/", "/p/data/", "/p/data/shedule.dat"};

} // namespace

// Runs each action on two separate file systems that start alike, once with a save per write and
// once with the saves held back. The last of the many saves is the finished file, so the single
// save must equal it byte for byte.
TEST(DeferredSave, OneSaveOfExactlyTheBytesTheWriteByWriteEngineLeaves)
{
    const std::vector<std::string> some = {"a.bmp", "b.bmp", "[2004] c=d.bmp"};
    const struct {
        const char* name;
        // A missing file and an empty one are separate starts: only a value, even "", puts an
        // entry into the file map.
        std::optional<std::string> before; // nothing: no file yet
        Action action;
        // The number of saves the write-by-write run makes. It is 2 for a Store and 64 for a
        // Create, whether the Create gets three names or one.
        std::size_t writes;
    } cases[] = {
        {"store into no file", std::nullopt, Store("C:\\Images\\sea.bmp", 0, year{2004} / 3 / 5),
         2},
        {"store into an empty file", "", Store("", -1, year{2004} / 3 / 5), 2},
        {"store over a day", kExample, Store("C:\\Images\\lake.bmp", -1, year{2004} / 3 / 5), 2},
        {"store a new day", kExample, Store("/x/[2004] y.bmp", 1, year{2004} / 3 / 7), 2},
        // Tile goes before the next header, after the empty line before it.
        {"store a day without Tile", "[05\\03\\2004]\nWall=old\n\n[06\\03\\2004]\nTile=1",
         Store("new.bmp", 1, year{2004} / 3 / 5), 2},
        {"store under a blank-ended header", "[05\\03\\2004] \r\nWall=x\r\n",
         Store("y.bmp", 0, year{2004} / 3 / 5), 2},
        {"store a day held twice", "[05\\03\\2004]\rWall=1\r[05\\03\\2004]\rWall=2\r",
         Store("3", 0, year{2004} / 3 / 5), 2},
        {"create into no file", std::nullopt, Create(some, 1, year{2004} / 2 / 15), 64},
        {"create over part of a schedule", kExample, Create(some, -1, year{2004} / 2 / 20), 64},
        {"create over mixed line ends", "a\nb\r[01\\01\\2004]\r\n",
         Create({"one.bmp"}, 0, year{2003} / 12 / 20), 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem plain, once;
        // With keepSaves set, the content of each save is recorded in saves, which the checks
        // below read.
        plain.keepSaves = once.keepSaves = true;
        if (c.before)
            plain.files[kPaths.ScheduleFile] = once.files[kPaths.ScheduleFile] = *c.before;
        WriteByWrite(plain, kPaths, c.action);
        Batched(once, kPaths, c.action);
        // These two counts must hold before the contents are compared: they show that the plain
        // run really saved several times, and that saves[0] and saves.back() exist.
        ASSERT_EQ(plain.saves.size(), c.writes);
        ASSERT_EQ(once.saves.size(), 1u);
        EXPECT_EQ(once.saves[0], plain.saves.back());
        // Comparing all files and folders, not just the schedule, also catches anything extra that
        // one of the runs leaves behind.
        EXPECT_EQ(once.files, plain.files);
        EXPECT_EQ(once.folders, plain.folders);
    }
}

// Goes through a scope's three outcomes on one engine, in order: committed with nothing written,
// left by an exception, and over. The later steps depend on the state the earlier ones leave, as
// saveCount adds up and the engine keeps its lines.
TEST(DeferredSave, ScopeSavesOnlyWhatWasWrittenAndEndsWithItsAction)
{
    MemoryFileSystem files;
    TIniFile32 ini(kPaths.ScheduleFile, files);
    {
        TIniFile32::DeferredSave once(ini);
        once.Commit();
    }
    EXPECT_EQ(files.saveCount, 0u) << "no write, no save";
    try {
        TIniFile32::DeferredSave once(ini);
        ini.WriteString("s", "k", "held back");
        // The throw leaves the scope before any Commit, so its destructor runs with a write still
        // pending and must not save it.
        throw Exception("the action failed");
    } catch (const Exception&) {
    }
    EXPECT_EQ(files.saveCount, 0u) << "an abandoned scope saves nothing";
    ini.WriteString("s", "j", "saved now");
    EXPECT_EQ(files.saveCount, 1u) << "outside a scope every write saves";
    // The held-back line was kept by the engine, as after a failed save.
    EXPECT_EQ(files.files[kPaths.ScheduleFile], "\r\n[s]\r\nk=held back\r\nj=saved now\r\n");
}

// Update and Create hold their saves back and save once: the bytes must be
// those the write-by-write engine leaves, and a failure anywhere must leave
// the previous file whole with the write-by-write engine's message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "MemoryFileSystem.h"
#include "TempDir.h"
#include "core/Errors.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

using namespace pictoday;
using namespace std::chrono;

namespace {

const ProgramPaths kPaths{"/p/", "/p/data/", "/p/data/shedule.dat"};
const std::string kExample = "\r\n[05\\03\\2004]\r\nWall=C:\\Images\\sea.bmp\r\nTile=0\r\n"
                             "\r\n[06\\03\\2004]\r\nWall=C:\\Images\\hill.bmp\r\nTile=1\r\n";

using Action = std::function<void(TIniFile32&)>;

Action Store(std::string wall, int mode, Date date)
{
    return [=](TIniFile32& ini) { StoreScheduleEntry(ini, wall, mode, date); };
}

Action Create(std::vector<std::string> names, int mode, Date start)
{
    return [=](TIniFile32& ini) {
        TRandom random;
        random.Randomize(20040305);
        GenerateSchedule(ini, "/pics", names, start, mode, random, '/');
    };
}

// The action as Update and Create run it: one engine, one deferred save.
void Batched(IFileSystem& files, const ProgramPaths& paths, const Action& action)
{
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    TIniFile32::DeferredSave once(ini);
    action(ini);
    once.Commit();
}

void WriteByWrite(IFileSystem& files, const ProgramPaths& paths, const Action& action)
{
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    action(ini);
}

// The file's bytes; a pipe is not opened, as that would wait for a writer.
std::string State(const std::string& path)
{
    if (!std::filesystem::exists(path))
        return "(none)";
    if (!std::filesystem::is_regular_file(path))
        return "(not a file)";
    return ReadBytes(path);
}

} // namespace

TEST(DeferredSave, OneSaveOfExactlyTheBytesTheWriteByWriteEngineLeaves)
{
    const std::vector<std::string> some = {"a.bmp", "b.bmp", "[2004] c=d.bmp"};
    const struct {
        const char* name;
        std::optional<std::string> before; // nothing: no file yet
        Action action;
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
        plain.keepSaves = once.keepSaves = true;
        if (c.before)
            plain.files[kPaths.ScheduleFile] = once.files[kPaths.ScheduleFile] = *c.before;
        WriteByWrite(plain, kPaths, c.action);
        Batched(once, kPaths, c.action);
        ASSERT_EQ(plain.saves.size(), c.writes);
        ASSERT_EQ(once.saves.size(), 1u);
        EXPECT_EQ(once.saves[0], plain.saves.back());
        EXPECT_EQ(once.files, plain.files);
        EXPECT_EQ(once.folders, plain.folders);
    }
}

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
        throw Exception("the action failed");
    } catch (const Exception&) {
    }
    EXPECT_EQ(files.saveCount, 0u) << "an abandoned scope saves nothing";
    ini.WriteString("s", "j", "saved now");
    EXPECT_EQ(files.saveCount, 1u) << "outside a scope every write saves";
    // The held-back line was kept by the engine, as after a failed save.
    EXPECT_EQ(files.files[kPaths.ScheduleFile], "\r\n[s]\r\nk=held back\r\nj=saved now\r\n");
}

// Each place where an Update or a Create can fail, on the real disk. The
// write-by-write engine gives the message the batched action must give;
// the batched action then leaves the previous file whole, where the
// write-by-write Create keeps the days it saved before the error.
TEST(DeferredSave, AFailureAtAnyStepGivesTheSameMessageAndLeavesThePreviousFile)
{
    const Action newDay = Store("a.bmp", 1, year{2004} / 3 / 7);
    // The line break stops the Create on the first day that draws it.
    const Action createBroken = Create({"a.bmp", "b.bmp", "evil\nname.bmp"}, 0, year{2004} / 3 / 1);
    const struct {
        const char* name;
        std::function<void(const ProgramPaths&)> arrange;
        Action action;
        const char* message; // before the file's path
    } cases[] = {
        // A regular file where the data folder should be: it cannot be made.
        {"no data folder",
         [](const ProgramPaths& p) {
             std::filesystem::remove_all(p.DataDir);
             WriteBytes(p.DataDir.substr(0, p.DataDir.size() - 1), "x");
         },
         newDay, "Cannot create file "},
        // As root every mode reads, so a pipe stands for an unreadable file.
        {"unreadable file",
         [](const ProgramPaths& p) {
             std::filesystem::remove(p.ScheduleFile);
             mkfifo(p.ScheduleFile.c_str(), 0644);
         },
         newDay, "Cannot open file "},
        // No write bits: refused by the program's own rule, also for root.
        {"read-only file, store",
         [](const ProgramPaths& p) { chmod(p.ScheduleFile.c_str(), 0444); }, newDay,
         "Cannot create file "},
        {"read-only file, create",
         [](const ProgramPaths& p) { chmod(p.ScheduleFile.c_str(), 0444); },
         Create({"a.bmp"}, 0, year{2004} / 3 / 1), "Cannot create file "},
        {"line break on a later day", [](const ProgramPaths&) {}, createBroken,
         "Cannot store a value holding a line break in file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const ProgramPaths paths{tmp.Dir(), tmp / "data/", tmp / "data/shedule.dat"};
        const auto arrange = [&] {
            std::filesystem::remove_all(tmp / "data");
            std::filesystem::create_directory(tmp / "data");
            WriteBytes(paths.ScheduleFile, kExample);
            c.arrange(paths);
        };
        const auto messageOf = [&](void (*run)(IFileSystem&, const ProgramPaths&, const Action&)) {
            try {
                run(SystemFileSystem(), paths, c.action);
            } catch (const Exception& e) {
                return std::string(e.what());
            }
            return std::string("no error");
        };
        arrange();
        const std::string plain = messageOf(WriteByWrite);
        EXPECT_EQ(plain, c.message + paths.ScheduleFile);
        arrange();
        const std::string before = State(paths.ScheduleFile);
        EXPECT_EQ(messageOf(Batched), plain);
        EXPECT_EQ(State(paths.ScheduleFile), before);
    }
}

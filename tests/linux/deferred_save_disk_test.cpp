// A failure anywhere in an Update or a Create that saves once must leave the
// previous file whole, with the message of the write-by-write engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "ScheduleActions.h"
#include "TempDir.h"
#include "platform/FileSystem.h"
#include "core/Errors.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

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

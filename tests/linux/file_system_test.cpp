#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemTesting.h"
#include "platform/linux/posix_files.h"
#include "schedule/Schedule.h"

using namespace pictoday;
using namespace std::chrono;

class AtomicSave : public ::testing::Test {
protected:
    IFileSystem& fs = SystemFileSystem();
    TempDir tmp;
    void TearDown() override
    {
        SetBeforeReplaceHook(nullptr);
        posix::UseNamedTemporaries(false);
    }

    std::size_t FilesIn(const std::string& dir)
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
            ++n;
        return n;
    }
};

TEST_F(AtomicSave, ACrashBeforeTheNewFileIsInPlaceLeavesTheOldOneAndTheNextSaveClearsUp)
{
    // Unnamed temporaries where the file system has them, named ones where not.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        posix::UseNamedTemporaries(named);
        const std::string file = tmp / "shedule.dat";
        WriteBytes(file, "old bytes\r\n");
        const int status = pictoday::testing::KillDuring([&] {
            SetBeforeReplaceHook([] { _exit(42); });
            fs.WriteWholeFile(file, "new bytes that never land\r\n");
        });
        ASSERT_NE(status, -1) << "no child";
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 42) << "the crash did not happen at the replace";
        EXPECT_EQ(ReadBytes(file), "old bytes\r\n");

        // The next save succeeds, replaces it whole and leaves nothing else.
        EXPECT_TRUE(fs.WriteWholeFile(file, "new\r\n"));
        EXPECT_EQ(ReadBytes(file), "new\r\n");
        EXPECT_EQ(FilesIn(tmp.Dir()), 1u) << "the killed save's temporary is still there";
    }
}

TEST_F(AtomicSave, ClearsOnlyTheTemporariesOfThisFileThatNoLiveSaveHolds)
{
    const std::string file = tmp / "shedule.dat";
    WriteBytes(file, "old");
    const struct {
        const char* name;
        bool held;
        bool cleared;
    } entries[] = {
        {".shedule.dat.Ab12Cd", false, true}, // its writer was killed
        {".shedule.dat.Ef34Gh", true, false}, // a save under way elsewhere
        {".other.dat.Ij56Kl", false, false},  // another file's
        {".shedule.dat.bad", false, false},   // not a name a save makes
        {"shedule.dat.Mn78Op", false, false},
    };
    int held = -1;
    for (const auto& e : entries) {
        WriteBytes(tmp / e.name, "partial");
        if (e.held) {
            held = open((tmp / e.name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
    }
    ASSERT_TRUE(fs.WriteWholeFile(file, "new"));
    for (const auto& e : entries)
        EXPECT_EQ(std::filesystem::exists(tmp / e.name), !e.cleared) << e.name;

    // Once its writer lets go, the next save takes it away too.
    close(held);
    ASSERT_TRUE(fs.WriteWholeFile(file, "newer"));
    EXPECT_FALSE(std::filesystem::exists(tmp / ".shedule.dat.Ef34Gh"));
    EXPECT_EQ(ReadBytes(file), "newer");
}

TEST_F(AtomicSave, KeepsModeFollowsLinksAndLeavesNoTemporaryFile)
{
    const std::string real = tmp / "real.dat";
    const std::string link = tmp / "shedule.dat";
    WriteBytes(real, "a");
    chmod(real.c_str(), 0640);
    ASSERT_EQ(symlink("real.dat", link.c_str()), 0);

    EXPECT_TRUE(fs.WriteWholeFile(link, "b"));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(ReadBytes(real), "b");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FilesIn(tmp.Dir()), 2u);
}

TEST_F(AtomicSave, RefusesWhatCannotBeReplaced)
{
    // Missing folder, a folder in the file's place, a file with no write bits
    // (refused for root as well), a parent that is a regular file.
    const std::string readOnly = tmp / "ro.dat";
    WriteBytes(readOnly, "keep");
    chmod(readOnly.c_str(), 0444);
    std::filesystem::create_directory(tmp / "dir.dat");
    WriteBytes(tmp / "plain", "");
    for (const std::string& path :
         {tmp / "missing/x.dat", tmp / "dir.dat", readOnly, tmp / "plain/x.dat"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(fs.WriteWholeFile(path, "new"));
    }
    EXPECT_EQ(ReadBytes(readOnly), "keep");
    EXPECT_EQ(FilesIn(tmp.Dir()), 3u) << "a temporary file was left behind";
}

// Reading into a buffer the caller keeps, on the disk.
TEST(FileBufferRead, EachReadHoldsExactlyThatFileAndReusesTheRoom)
{
    TempDir tmp;
    IFileSystem& fs = SystemFileSystem();
    // Sizes around the one spare byte the read asks for, and growth across
    // a buffer already in use.
    const std::string sizes[] = {
        std::string(100, 'a'), "",
        std::string(1, 'b'),   std::string(101, 'c'),
        std::string(202, 'd'), std::string(70000, 'e'),
        std::string(3, 'f'),
    };
    FileBuffer buffer;
    std::size_t biggest = 0;
    const char* room = nullptr;
    for (const auto& content : sizes) {
        SCOPED_TRACE(content.size());
        WriteBytes(tmp / "file", content);
        const bool fits = content.size() < biggest;
        ASSERT_TRUE(fs.ReadWholeFileInto(tmp / "file", buffer));
        EXPECT_EQ(buffer.View(), content);
        if (fits) {
            EXPECT_EQ(buffer.View().data(), room) << "no new room for a file that fits";
        }
        room = buffer.View().data();
        biggest = std::max(biggest, content.size());
    }

    // A file whose size the system does not know ahead (st_size 0).
    ASSERT_TRUE(fs.ReadWholeFileInto("/proc/self/cmdline", buffer));
    EXPECT_EQ(buffer.View(), *fs.ReadWholeFile("/proc/self/cmdline"));
    EXPECT_FALSE(buffer.View().empty());

    // What cannot be read leaves nothing of the last file behind. A pipe
    // stands for a file that cannot be opened (root reads every mode).
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(tmp / "folder");
    for (const std::string bad : {"missing", "pipe", "folder"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fs.ReadWholeFileInto(tmp / bad, buffer));
        EXPECT_TRUE(buffer.View().empty());
        ASSERT_TRUE(fs.ReadWholeFileInto(tmp / "file", buffer));
    }
}

// A day found across the parts in which a large file is read, wherever they
// end, and the read stopped once the day's lines are in.
TEST(FileBufferRead, LargeFileOnDiskReadsTheSameDayAsAFreshEngineAndStopsThere)
{
    TempDir tmp;
    const std::string path = tmp / "shedule.dat";
    const std::size_t size = 12 * 1024 * 1024;
    // Where the parts of a watched read of a file of that size end.
    struct PartEnds final : ReadObserver {
        std::vector<std::size_t> at;
        bool Arrived(std::string_view soFar) override
        {
            at.push_back(soFar.size());
            return false;
        }
    } ends;
    WriteBytes(path, std::string(size, 'y'));
    FileBuffer scratch;
    ASSERT_TRUE(SystemFileSystem().ReadWholeFileInto(path, scratch, &ends));
    ASSERT_GT(ends.at.size(), 3u) << "a large file is read in parts";
    EXPECT_EQ(scratch.Size(), size);

    const std::string day = "\r\n[05\\03\\2004]\r\nWall=/deep.bmp\r\nTile=1\r\n";
    std::vector<std::size_t> befores = {0};
    for (const std::size_t end : {ends.at[0], ends.at[1], ends.at[ends.at.size() / 2]})
        for (const std::size_t back :
             {std::size_t(1), std::size_t(7), std::size_t(20), day.size() - 3})
            befores.push_back(end - back);
    for (const std::size_t before : befores) {
        SCOPED_TRACE(before);
        WriteBytes(path,
                   std::string(before, 'x') + day + std::string(size - before - day.size(), 'y'));
        const auto entry = ReadScheduleEntry(SystemFileSystem(), path, year{2004} / 3 / 5, scratch);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Wall, "/deep.bmp");
        EXPECT_EQ(entry->DisplayMode, 1);
        EXPECT_GE(scratch.Size(), before + day.size());
        EXPECT_LT(scratch.Size(), size) << "the read went on past the day";
    }
}

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemTesting.h"
#include "platform/linux/posix_files.h"

using namespace pictoday;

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

#include <windows.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/FileSystemTesting.h"

using namespace pictoday;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        for (int n = 0;; ++n) {
            path_ = fs::temp_directory_path() /
                    ("pictoday-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
            if (fs::create_directory(path_))
                break;
        }
    }
    ~TempFolder()
    {
        // Read-only files would stop the removal.
        for (const auto& entry : fs::recursive_directory_iterator(path_))
            SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing separator, the form the program joins to.
    std::string Dir() const { return path_.string() + "\\"; }
    std::string operator/(const std::string& name) const { return Dir() + name; }

private:
    fs::path path_;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::size_t EntriesIn(const std::string& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

class Win32Files : public ::testing::Test {
protected:
    IFileSystem& files = SystemFileSystem();
    TempFolder tmp;
    void TearDown() override { SetBeforeReplaceHook(nullptr); }
};

TEST_F(Win32Files, SaveReplacesTheWholeFileInOneStep)
{
    const std::string file = tmp / "shedule.dat";
    WriteBytes(file, "old bytes, longer than the new ones\r\n");
    std::string atReplace;
    SetBeforeReplaceHook([&] { atReplace = ReadBytes(file); });

    EXPECT_TRUE(files.WriteWholeFile(file, "new\r\n\0x"s));
    EXPECT_EQ(atReplace, "old bytes, longer than the new ones\r\n")
        << "the old file was touched first";
    EXPECT_EQ(ReadBytes(file), "new\r\n\0x"s);
    EXPECT_EQ(EntriesIn(tmp.Dir()), 1u) << "a temporary file was left behind";

    SetBeforeReplaceHook(nullptr);
    EXPECT_TRUE(files.WriteWholeFile(tmp / "fresh.dat", ""));
    EXPECT_TRUE(files.FileExists(tmp / "fresh.dat"));
    EXPECT_EQ(ReadBytes(tmp / "fresh.dat"), "");
}

TEST_F(Win32Files, SaveRefusesWhatCannotBeReplaced)
{
    const std::string readOnly = tmp / "ro.dat";
    WriteBytes(readOnly, "keep");
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    fs::create_directory(tmp / "dir.dat");
    WriteBytes(tmp / "plain", "");
    for (const std::string& path :
         {tmp / "missing\\x.dat", tmp / "dir.dat", readOnly, tmp / "plain\\x.dat"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files.WriteWholeFile(path, "new"));
    }
    EXPECT_EQ(ReadBytes(readOnly), "keep");
    EXPECT_EQ(EntriesIn(tmp.Dir()), 3u) << "a temporary file was left behind";
}

TEST_F(Win32Files, SaveOverAFileHeldOpenFailsWithoutLeavingTheNewContentBehind)
{
    // As a virus scanner or an editor may hold it: reading shared, deleting not.
    const std::string file = tmp / "shedule.dat";
    WriteBytes(file, "old");
    const HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(files.WriteWholeFile(file, "new"));
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(EntriesIn(tmp.Dir()), 1u) << "the temporary file was left behind";
}

TEST_F(Win32Files, SaveLeavesAFileThatHappensToHaveTheTemporaryNameAlone)
{
    // Another save's temporary, or a file of the user's, under the name a
    // fixed temporary would take; one of them held open as a save under way
    // holds its own.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held open" : "closed");
        TempFolder folder;
        const std::string file = folder / "shedule.dat";
        const std::string other = file + ".new";
        WriteBytes(file, "old");
        WriteBytes(other, "someone else's");
        const HANDLE h = held ? CreateFileA(other.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                              : INVALID_HANDLE_VALUE;
        ASSERT_EQ(h != INVALID_HANDLE_VALUE, held);
        EXPECT_TRUE(files.WriteWholeFile(file, "new"));
        if (held)
            CloseHandle(h);
        EXPECT_EQ(ReadBytes(file), "new");
        EXPECT_EQ(ReadBytes(other), "someone else's");
        EXPECT_EQ(EntriesIn(folder.Dir()), 2u) << "a temporary file was left behind";
    }
}

TEST_F(Win32Files, FilesAndFoldersAreToldApart)
{
    WriteBytes(tmp / "a.bmp", "BM");
    fs::create_directory(tmp / "pics");
    const std::string missing = tmp / "missing";
    EXPECT_TRUE(files.FileExists(tmp / "a.bmp"));
    EXPECT_FALSE(files.FileExists(tmp / "pics"));
    EXPECT_FALSE(files.FileExists(missing));
    EXPECT_TRUE(files.DirectoryExists(tmp / "pics"));
    EXPECT_FALSE(files.DirectoryExists(tmp / "a.bmp"));
    EXPECT_FALSE(files.DirectoryExists(missing));

    EXPECT_EQ(files.ReadWholeFile(tmp / "a.bmp"), "BM");
    EXPECT_EQ(files.ReadWholeFile(missing), std::nullopt);

    EXPECT_FALSE(files.CreateDir(tmp / "missing\\deeper")) << "only the last folder is made";
    EXPECT_TRUE(files.CreateDir(tmp / "data"));
    EXPECT_TRUE(files.DirectoryExists(tmp / "data"));
    EXPECT_TRUE(files.CanCreateIn(tmp / "data\\"));
    EXPECT_FALSE(files.CanCreateIn(tmp / "missing\\"));
    EXPECT_EQ(EntriesIn(tmp / "data"), 0u) << "the probe was left behind";

    EXPECT_TRUE(files.RemoveFile(tmp / "a.bmp"));
    EXPECT_FALSE(files.FileExists(tmp / "a.bmp"));
    EXPECT_FALSE(files.RemoveFile(tmp / "a.bmp"));
}

// Another copy of the program holding the schedule's lock, run as
// `windows_tests --hold-lock FILE FOLDER`: takes the lock, makes FOLDER\held,
// waits for FOLDER\go, makes FOLDER\released and lets go.
int HoldScheduleLock(const char* file, const char* folder)
{
    const LockResult lock = SystemFileSystem().LockForChange(file);
    if (!lock.held)
        return 2;
    const std::string dir = std::string(folder) + "\\";
    WriteBytes(dir + "held", "");
    while (!fs::exists(dir + "go"))
        Sleep(10);
    WriteBytes(dir + "released", "");
    return 0;
}

TEST_F(Win32Files, AnotherCopyHoldingTheLockIsWaitedForAWhileAndThenFollowed)
{
    const std::string file = tmp / "shedule.dat";
    const std::string folder = tmp.Dir().substr(0, tmp.Dir().size() - 1);
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    std::string command =
        std::string("\"") + self + "\" --hold-lock \"" + file + "\" \"" + folder + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION other{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &start, &other));
    for (int i = 0; i < 6000 && !fs::exists(tmp / "held"); ++i)
        Sleep(10);
    ASSERT_TRUE(fs::exists(tmp / "held")) << "the other copy never took the lock";

    // Held past the wait: given up, as a file in use.
    const LockResult busy = files.LockForChange(file);
    EXPECT_TRUE(busy.busy);
    EXPECT_FALSE(busy.held);

    // Let go meanwhile: taken once the other copy is done, not before.
    bool afterRelease = false;
    LockResult later;
    std::thread waiting([&] {
        later = files.LockForChange(file);
        afterRelease = fs::exists(tmp / "released");
    });
    WriteBytes(tmp / "go", "");
    waiting.join();
    EXPECT_TRUE(later.held);
    EXPECT_FALSE(later.busy);
    EXPECT_TRUE(afterRelease);

    DWORD code = 1;
    EXPECT_EQ(WaitForSingleObject(other.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(other.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(other.hThread);
    CloseHandle(other.hProcess);
}

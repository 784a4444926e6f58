#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/RegistryStore.h"
#include "settings/Registry.h"
#include "settings/Settings.h"

using namespace pictoday;
using namespace std::string_literals;

namespace {

// Counts the renames onto one file in a folder: every atomic save ends in one.
class SaveCounter {
public:
    SaveCounter(const std::string& folder, std::string name) : name_(std::move(name))
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The other end of each rename is watched too: it keeps the kernel
        // from folding the renames onto the file into one event.
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~SaveCounter() { close(fd_); }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    int Saves()
    {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len && name_ == event->name)
                    ++saves_;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return saves_;
    }

private:
    int fd_ = -1;
    std::string name_;
    int saves_ = 0;
};

std::string ErrorOf(const std::function<void()>& body)
{
    try {
        body();
        return "";
    } catch (const ERegistryException& e) {
        return e.what();
    }
}

// Runs body in a child process and gives back what it raised ("" for
// nothing), as 65534 with asNobody (see ChildProcess.h).
std::string InChild(bool asNobody, const std::function<void()>& body)
{
    return pictoday::testing::InChild([&] { return ErrorOf(body); }, asNobody ? 65534 : 0);
}

ClosingSettings Stored()
{
    return {129, 326, true, "/pics/a.bmp", "/pics/"};
}

class ClosingSettingsStore : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv config{"XDG_CONFIG_HOME", tmp / "config"};
    IRegistryStore& store = SystemRegistryStore();

    std::string Folder() const { return tmp / "config/pictoday"; }
    std::string StoreFile() const { return Folder() + "/HKEY_CURRENT_USER.reg"; }

    // The writes one at a time, each kept by its own save: the close as it
    // was, which gives the bytes a close must leave.
    static void WriteOneByOne(IRegistryStore& store, const ClosingSettings& s)
    {
        TRegistry reg(store);
        reg.OpenKey(SettingsKey, true);
        reg.WriteInteger("top", s.top);
        reg.WriteInteger("left", s.left);
        reg.WriteBool("Run", s.run);
        reg.WriteString("Ledit", s.ledit);
        if (s.ldir)
            reg.WriteString("Ldir", *s.ldir);
    }

    // The store file as the case starts it; absent for "".
    void StartWith(const std::string& bytes)
    {
        std::filesystem::remove_all(tmp / "config");
        std::filesystem::create_directories(Folder());
        if (!bytes.empty())
            WriteBytes(StoreFile(), bytes);
    }

    std::string Copies() const
    {
        std::string copies;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            if (entry.path().filename().string().find(".bad-") != std::string::npos)
                copies += ReadBytes(entry.path()) + "|";
        return copies;
    }

    // The file as a close of these settings over `before` leaves it.
    std::string Stored(const std::string& before)
    {
        StartWith(before);
        WriteClosingSettings(store, ::Stored());
        return ReadBytes(StoreFile());
    }
};

} // namespace

TEST_F(ClosingSettingsStore, OneSaveLeavesTheBytesOfTheWritesOneByOne)
{
    const std::string clean = Stored("");
    const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"x\"=dword:1\n"
                                "garbage\n";
    ClosingSettings moved = ::Stored();
    moved.top = -30;
    moved.run = false;
    ClosingSettings noFolder = ::Stored();
    noFolder.ldir.reset();
    const struct {
        const char* what;
        std::string before;
        ClosingSettings settings;
        int saves;
    } cases[] = {
        {"first close, no store yet", "", ::Stored(), 1},
        {"nothing changed", clean, ::Stored(), 0},
        {"two values changed", clean, moved, 1},
        {"the selection window not made", clean, noFolder, 0},
        {"another key and a damaged line kept", damaged, moved, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(c.before);
        WriteOneByOne(store, c.settings);
        const std::string expected = ReadBytes(StoreFile());
        const std::string expectedCopies = Copies();

        StartWith(c.before);
        SaveCounter counter(Folder(), "HKEY_CURRENT_USER.reg");
        EXPECT_EQ(ErrorOf([&] { WriteClosingSettings(store, c.settings); }), "");
        EXPECT_EQ(counter.Saves(), c.saves);
        EXPECT_EQ(ReadBytes(StoreFile()), expected);
        EXPECT_EQ(Copies(), expectedCopies);
    }
}

TEST_F(ClosingSettingsStore, AFailedSaveReportsTheFirstValueAndKeepsThePreviousFile)
{
    const std::string before = Stored("");
    ClosingSettings moved = ::Stored();
    moved.ledit = std::string(4000, 'p');
    // The file size limit stops the save part-way, as a full disk would;
    // every write before it was let through.
    ASSERT_NE(signal(SIGXFSZ, SIG_IGN), SIG_ERR);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const rlimit limit{before.size() + 100, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string error = ErrorOf([&] { WriteClosingSettings(store, moved); });
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(error, "Failed to set data for 'top'");
    EXPECT_EQ(ReadBytes(StoreFile()), before);
    // Nothing of the failed close stays behind in memory either.
    TRegistry reg(store);
    reg.OpenKey(SettingsKey, false);
    EXPECT_EQ(reg.ReadString("Ledit"), "/pics/a.bmp");
}

TEST_F(ClosingSettingsStore, AStoreThisUserMayNotWriteFailsAtTopChangedOrNot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    // The other user must reach the store: the sandbox's own folders are
    // opened for passing through, nothing above them.
    const char* sandboxTmp = std::getenv("TMPDIR");
    const std::filesystem::path own = std::filesystem::path(tmp.Dir()).parent_path();
    for (std::filesystem::path p = own; p != p.parent_path(); p = p.parent_path()) {
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        if (st.st_mode & S_IXOTH)
            continue;
        if (!p.filename().string().starts_with("pictoday-") &&
            !(sandboxTmp && p == std::filesystem::path(sandboxTmp)))
            GTEST_SKIP() << p << " cannot be passed by another user";
        chmod(p.c_str(), st.st_mode | S_IXOTH);
    }
    ClosingSettings runChanged = ::Stored();
    runChanged.run = false;
    const struct {
        const char* what;
        ClosingSettings settings;
    } cases[] = {
        {"Run changed, top and left as stored", runChanged},
        {"nothing changed", ::Stored()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // root's store, readable by all, in root's folder (mode 0755).
        const std::string before = Stored("");
        chmod(StoreFile().c_str(), 0644);
        chmod(Folder().c_str(), 0755);
        chmod((tmp / "config").c_str(), 0755);
        EXPECT_EQ(InChild(true, [&] { WriteClosingSettings(store, c.settings); }),
                  "Failed to set data for 'top'");
        EXPECT_EQ(ReadBytes(StoreFile()), before);
    }
}

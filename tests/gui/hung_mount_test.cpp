// The selection window's folders on a mount that stops answering (a
// network share whose server has gone), served by HungMount: nothing the
// start-up or the window does may wait on it for good.
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "HungMount.h"
#include "MainWindowTest.h"
#include "TempDir.h"
#include "app/Program.h"
#include "core/Errors.h"
#include "platform/Folders.h"
#include "platform/RegistryStore.h"
#include "selection/FolderControls.h"
#include "selection/FolderListing.h"
#include "selection/SelUnit.h"
#include "settings/Registry.h"
#include "settings/Settings.h"

using namespace pictoday;
using namespace pictoday::testing;

namespace {

// Drops what it is asked to open, so that windows needing a shell can be built without starting
// anything.
struct NoShell final : IShellOpen {
    void Open(const std::string&, ShellOwner) override {}
};

// Gives the mount its server back should the code under test still wait on
// it after a minute, so that a hang fails the test instead of stopping the
// suite.
class Watchdog {
public:
    // The thread starts counting at construction and keeps a reference to the mount, so a watchdog
    // has to be declared after its mount: it is then destroyed, and its thread joined, first.
    explicit Watchdog(HungMount& mount)
        : thread_([this, &mount] {
              std::unique_lock lock(lock_);
              // The predicate makes early wake-ups harmless: wait_for gives false only when the
              // minute has run out with done_ still false.
              if (!woken_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; })) {
                  fired_ = true;
                  mount.Release();
              }
          })
    {
    }
    // A std::thread destroyed while joinable ends the process, so this also covers a test left
    // early by a failed ASSERT.
    ~Watchdog() { Fired(); }
    // Whether it had to step in; stops it.
    bool Fired()
    {
        // After the first call the thread is joined and this is skipped, so the destructor's later
        // call changes nothing.
        if (thread_.joinable()) {
            {
                // The lock must be let go before the join: the thread needs it to return from its
                // wait, and holding it here would block both for good.
                const std::lock_guard lock(lock_);
                done_ = true;
            }
            woken_.notify_all();
            thread_.join();
        }
        return fired_;
    }

private:
    std::mutex lock_;
    std::condition_variable woken_;
    bool done_ = false, fired_ = false;
    // Kept last: members are initialised in order of declaration, and the thread uses the mutex,
    // the condition and both flags as soon as it runs.
    std::thread thread_;
};

const char* const kNoMount = "no FUSE mount here (needs /dev/fuse and the right to mount, as "
                             "root in CI): ";

class HungFolders : public MainWindowTest {
protected:
    IRegistryStore& store = SystemRegistryStore();
    NoShell shell;

    SelectionServices Selection() { return {fs, random, box, screen, store, "Pictoday"}; }
    void Start() { form = std::make_unique<TMainForm>(Services()); }

    // Both tests call this before they build the form and the windows, which are to find the
    // folder already stored.
    void PutLdir(const std::string& folder)
    {
        TRegistry reg(store);
        reg.OpenKey(SettingsKey, true);
        reg.WriteString(kSettingLdir, folder);
    }
    std::string StoredLdir()
    {
        TRegistry reg(store);
        reg.OpenKey(SettingsKey, false);
        return reg.ReadString(kSettingLdir);
    }

    std::string MountPoint(const std::string& name)
    {
        std::filesystem::create_directories(tmp / name);
        return tmp / name;
    }
    // pics holds one bitmap, so an empty file list later means that the folder could not be read,
    // not that it had nothing to show.
    static std::vector<HungMount::Entry> Pictures()
    {
        return {{"pics", true}, {"pics/sea.bmp", false, 2}, {"pics/old", true}};
    }
};

} // namespace

TEST_F(HungFolders, AStoredFolderThatDoesNotAnswerAtStartIsNotEnteredAndTheStartGoesOn)
{
    const struct {
        const char* what;
        std::set<std::uint32_t> held;
    } cases[] = {
        {"lookups unanswered", {FUSE_LOOKUP}},
        {"listings unanswered", {FUSE_READDIR}},
        {"nothing answered", {FUSE_LOOKUP, FUSE_GETATTR, FUSE_OPENDIR, FUSE_READDIR, FUSE_STATFS}},
    };
    const std::string starting = NormalizeFolder(".");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests of the held kinds go unanswered from the outset, before the program first looks
        // at the stored folder.
        HungMount mount(MountPoint("mnt" + std::to_string(n++)), Pictures(), c.held);
        if (!mount.WhyNot().empty())
            GTEST_SKIP() << kNoMount << mount.WhyNot();
        PutLdir(mount.Path("pics"));
        Start();
        Watchdog watchdog(mount);
        // The start-up's part of the selection window, then the window.
        TSecondaryWindows windows(*form, Selection(), shell);
        ConnectWindows(*form, windows);
        EXPECT_EQ(windows.SelectionFolder(), starting);
        QTest::mouseClick(form->ToolButton2, Qt::LeftButton);
        EXPECT_EQ(windows.Selection().Directory(), starting);
        EXPECT_FALSE(watchdog.Fired()) << "waited on the mount";
        // Guards against an empty pass: without a request left pending on the mount, the checks
        // above would prove nothing about waiting.
        EXPECT_GT(mount.Waiting(), 0u) << "the mount was never asked";
        EXPECT_TRUE(box.shown.empty());
        ASSERT_TRUE(form->close());
        EXPECT_EQ(StoredLdir(), starting);
        // The form is parted from the windows before it goes, as they live on until the end of
        // this pass; the next case builds both anew.
        ConnectWindows(*form, nullptr, nullptr);
        form.reset();
    }
}

TEST_F(HungFolders, AWindowFirstShownOnAFolderThatStoppedAnsweringStandsThereAndStaysUsable)
{
    const std::string other = MountPoint("other");
    WriteBytes(other + "/dune.bmp", "BM");
    const struct {
        const char* what;
        std::set<std::uint32_t> held;
    } cases[] = {
        {"lookups unanswered", {FUSE_LOOKUP}},
        {"listings unanswered", {FUSE_READDIR}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No kinds are held yet, so the start-up can enter pics; requests stop being answered
        // further down, before the window is first shown.
        HungMount mount(MountPoint("mnt" + std::to_string(n++)), Pictures());
        if (!mount.WhyNot().empty())
            GTEST_SKIP() << kNoMount << mount.WhyNot();
        const std::string pics = mount.Path("pics");
        PutLdir(pics);
        Start();
        TSecondaryWindows windows(*form, Selection(), shell);
        ConnectWindows(*form, windows);
        ASSERT_EQ(windows.SelectionFolder(), pics);

        mount.Hold(c.held);
        Watchdog watchdog(mount);
        QTest::mouseClick(form->ToolButton2, Qt::LeftButton);
        TSelectionForm& selection = windows.Selection();
        EXPECT_EQ(selection.Directory(), pics);
        EXPECT_EQ(selection.ListBox1->count(), 0) << "nothing came back from the folder";
        EXPECT_EQ(selection.windowTitle(), "Please make a selection");
        // Moves elsewhere work; the folder that does not answer is not entered.
        selection.DirectoryListBox1->SetDirectory(other);
        ASSERT_EQ(selection.ListBox1->count(), 1);
        EXPECT_EQ(selection.ListBox1->item(0)->text(), "dune.bmp");
        // Failing to enter must throw and leave the current folder alone, both for the folder
        // shown before and for one beneath it.
        EXPECT_THROW(selection.DirectoryListBox1->SetDirectory(pics), Exception);
        EXPECT_THROW(selection.DirectoryListBox1->SetDirectory(mount.Path("pics/old")), Exception);
        EXPECT_EQ(selection.Directory(), other);
        EXPECT_FALSE(watchdog.Fired()) << "waited on the mount";
        EXPECT_TRUE(box.shown.empty());
        ASSERT_TRUE(form->close());
        EXPECT_EQ(StoredLdir(), other);
        ConnectWindows(*form, nullptr, nullptr);
        form.reset();
    }
}

// A share is offered as a drive while it answers; one whose server has gone
// is left out rather than waited on.
TEST_F(HungFolders, TheDriveListLeavesOutAShareThatDoesNotAnswer)
{
    HungMount mount(MountPoint("share one"), Pictures(), {}, "fuse.sshfs");
    if (!mount.WhyNot().empty())
        GTEST_SKIP() << kNoMount << mount.WhyNot();
    const auto offered = [&] {
        const std::vector<std::string> drives = Drives();
        return std::find(drives.begin(), drives.end(), mount.Path()) != drives.end();
    };
    // Shows that the mount is recognised as a share, so that its absence below can be put down to
    // its silence.
    EXPECT_TRUE(offered()) << "its mount point has a blank, escaped in the mount table";

    mount.Hold({FUSE_LOOKUP, FUSE_GETATTR, FUSE_OPENDIR, FUSE_READDIR, FUSE_STATFS});
    Watchdog watchdog(mount);
    EXPECT_FALSE(offered());
    // A second question must not get stuck behind the first one, whose requests the mount may
    // still be holding.
    EXPECT_FALSE(offered()) << "asked again";
    const std::vector<std::string> drives = Drives();
    EXPECT_EQ(drives.front(), "/");
    EXPECT_FALSE(watchdog.Fired()) << "waited on the mount";
}

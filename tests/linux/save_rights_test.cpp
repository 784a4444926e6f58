// Saves run by one account over files and links of another. CI runs as root,
// where file modes alone refuse nothing, so each case runs in a forked child
// that becomes the account it names: uid and gid 65534 (or 1) with no
// supplementary groups, as `setpriv --reuid=65534 --regid=65534
// --clear-groups` would make it. The child starts inside the case's folder,
// so it needs no right on the folders above it; the store finds its file
// through /proc/self/cwd.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "schedule/Schedule.h"
#include "settings/Registry.h"
#include "settings/Settings.h"

using namespace pictoday;
using namespace std::string_literals;

namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;

// Runs body in a child that works in folder as account; the child's report
// comes back, empty for success.
using pictoday::testing::InChild;

std::string AsAccount(uid_t account, const std::string& folder,
                      const std::function<std::string()>& body)
{
    return InChild(body, account, folder);
}

void Own(const std::string& path, uid_t owner, mode_t mode)
{
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
    if (mode != 0) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
}

std::size_t EntriesIn(const std::string& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// The two files of the program that are saved whole: the schedule and the
// settings store, each in the folder "pictoday" of the case.
struct Saver {
    const char* what;
    const char* file;
    std::string before;
    std::string after;
    // Run in the child, from the case's folder.
    std::function<bool()> save;
};

const std::string kStoreBefore = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"v\"=\"old\"\n";
const std::string kStoreAfter = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"v\"=\"new\"\n";

std::vector<Saver> Savers()
{
    return {
        {"schedule", "shedule.dat", "old\r\n", "new\r\n",
         [] { return SystemFileSystem().WriteWholeFile("pictoday/shedule.dat", "new\r\n"); }},
        {"settings store", "HKEY_CURRENT_USER.reg", kStoreBefore, kStoreAfter,
         [] {
             setenv("XDG_CONFIG_HOME", "/proc/self/cwd", 1);
             IRegistryStore& store = SystemRegistryStore();
             const auto key = store.OpenKey(RegRoot::CurrentUser, "Software", false);
             const bool ok = key && store.SetValue(*key, "v", REG_SZ, "new\0"s);
             if (key)
                 store.CloseKey(*key);
             return ok;
         }},
    };
}

class SaveRights : public ::testing::Test {
protected:
    TempDir tmp;
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "becoming another account needs root";
    }
    // A fresh case folder, open to everybody to pass through.
    std::string CaseFolder(const std::string& name)
    {
        const std::string folder = tmp / name;
        std::filesystem::create_directory(folder);
        chmod(folder.c_str(), 0755);
        return folder;
    }
};

} // namespace

TEST_F(SaveRights, ASaveThisAccountCouldNotMakeWholeIsRefusedAndChangesNothing)
{
    const struct {
        const char* name;
        uid_t runner;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t fileOwner;
        mode_t fileMode;
        bool saved;
    } cases[] = {
        // No new file beside it, though the file itself may be written.
        {"folder takes no new file", kNobody, kRoot, 0755, kNobody, 0644, false},
        // Could be replaced, but never opened for writing by this account.
        {"another account's 0644 file", kNobody, kNobody, 0755, kRoot, 0644, false},
        {"another account's 0640 file", kNobody, kNobody, 0755, kRoot, 0640, false},
        {"no write bits, for root too", kRoot, kRoot, 0755, kNobody, 0444, false},
        {"its own file", kNobody, kNobody, 0755, kNobody, 0640, true},
        // Root may write it, and keeps owner, group and mode.
        {"root over another account's file", kRoot, kRoot, 0755, kNobody, 0604, true},
    };
    int n = 0;
    for (const Saver& saver : Savers())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(saver.what) + ": " + c.name);
            const std::string top = CaseFolder("case" + std::to_string(n++));
            const std::string folder = top + "/pictoday";
            const std::string file = folder + "/" + saver.file;
            std::filesystem::create_directory(folder);
            WriteBytes(file, saver.before);
            Own(file, c.fileOwner, c.fileMode);
            Own(folder, c.folderOwner, c.folderMode);

            const std::string report = AsAccount(c.runner, top, [&]() -> std::string {
                return saver.save() == c.saved ? "" : c.saved ? "refused" : "saved";
            });
            EXPECT_EQ(report, "");
            EXPECT_EQ(ReadBytes(file), c.saved ? saver.after : saver.before);
            const struct stat st = StatOf(file);
            EXPECT_EQ(st.st_uid, c.fileOwner);
            EXPECT_EQ(st.st_gid, c.fileOwner);
            EXPECT_EQ(st.st_mode & 07777, c.fileMode);
            EXPECT_EQ(EntriesIn(folder), 1u) << "something was left beside the file";
        }
}

TEST_F(SaveRights, ALinkIsFollowedOnlyWhenItsOwnerIsTheAccountSavingOrRoot)
{
    // A folder anybody may add to, as /tmp is; the link leads to a file the
    // saving account may write, in a folder of its own.
    const struct {
        const char* name;
        uid_t linkOwner;
        uid_t runner;
        bool followed;
    } cases[] = {
        {"root's own link", kRoot, kRoot, true},
        {"planted for root by another account", kNobody, kRoot, false},
        {"root's link, used by an account", kRoot, kNobody, true},
        {"an account's own link", kNobody, kNobody, true},
        {"planted for an account by a third", kDaemon, kNobody, false},
    };
    int n = 0;
    for (const Saver& saver : Savers())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(saver.what) + ": " + c.name);
            const std::string top = CaseFolder("link" + std::to_string(n++));
            const std::string folder = top + "/pictoday";
            const std::string target = top + "/own/target";
            const std::string link = folder + "/" + saver.file;
            std::filesystem::create_directory(folder);
            std::filesystem::create_directory(top + "/own");
            Own(folder, kRoot, 01777);
            Own(top + "/own", c.runner, 0755);
            WriteBytes(target, saver.before);
            Own(target, c.runner, 0644);
            ASSERT_EQ(symlink("../own/target", link.c_str()), 0);
            Own(link, c.linkOwner, 0);

            const std::string report = AsAccount(c.runner, top, [&]() -> std::string {
                return saver.save() == c.followed ? "" : c.followed ? "refused" : "saved";
            });
            EXPECT_EQ(report, "");
            EXPECT_EQ(ReadBytes(target), c.followed ? saver.after : saver.before);
            EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode)) << "the link was replaced";
            EXPECT_EQ(EntriesIn(folder), 1u) << "something was left beside the link";
        }
}

TEST_F(SaveRights, TheLogonEntryReplacesALinkInTheSharedFolderAndNeverWritesThroughIt)
{
    // The shared autostart folder is world-writable (and sticky) here;
    // another account plants Pictoday.desktop as a link to a file of the
    // saving account's. Root replaces the link; an ordinary account may not
    // remove another's entry from a sticky folder, so it is refused.
    const struct {
        const char* name;
        uid_t runner;
        mode_t targetMode;
        bool replaced;
    } cases[] = {
        {"root, link to its 0600 file", kRoot, 0600, true},
        {"an account, link to its own file", kNobody, 0644, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string top = CaseFolder("autostart" + std::to_string(n++));
        const std::string folder = top + "/xdg/autostart";
        const std::string target = top + "/secret";
        const std::string entry = folder + "/Pictoday.desktop";
        std::filesystem::create_directories(folder);
        chmod((top + "/xdg").c_str(), 0755);
        Own(folder, kRoot, 01777);
        WriteBytes(target, "secret\n");
        Own(target, c.runner, c.targetMode);
        ASSERT_EQ(symlink("../../secret", entry.c_str()), 0);
        Own(entry, kDaemon, 0);

        const std::string report = AsAccount(c.runner, top, [&]() -> std::string {
            setenv("XDG_CONFIG_DIRS", "/proc/self/cwd/xdg", 1);
            IRegistryStore& store = SystemRegistryStore();
            const auto key = store.OpenKey(
                RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", true);
            const bool ok =
                key && store.SetValue(*key, "Pictoday", REG_SZ, "\"/opt/p/pictoday\"\0"s);
            if (key)
                store.CloseKey(*key);
            return ok == c.replaced ? "" : ok ? "written" : "refused";
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(ReadBytes(target), "secret\n");
        const struct stat st = StatOf(entry);
        if (c.replaced) {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is still there";
            EXPECT_EQ(st.st_uid, c.runner);
            EXPECT_NE(ReadBytes(entry).find("Exec=\"/opt/p/pictoday\"\n"), std::string::npos)
                << ReadBytes(entry);
        } else {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "another account's entry was removed";
        }
        EXPECT_EQ(EntriesIn(folder), 1u) << "something was left beside the entry";
    }
}

TEST_F(SaveRights, ALinkInPlaceOfAFolderOnTheWayIsFollowedOnlyWhenItsOwnerIsTheAccountSavingOrRoot)
{
    // Each of the three places the program saves to is reached here through
    // "shared", a folder anybody may add to, as /tmp is. A link there takes
    // the place of the next folder and leads to one of the saving account's
    // own (for root, one that only root may enter). It is made by the
    // account that owns it, in a child that is that account.
    struct Place {
        const char* what;
        const char* link; // in "shared"
        const char* file;
        const char* refusal;
        std::function<void()> save; // run in the child, from the case's folder
    };
    const Place places[] = {
        {"schedule", "data", "shedule.dat", "Cannot create file shared/data/shedule.dat",
         [] {
             const ProgramPaths paths{"shared/", "shared/data/", "shared/data/shedule.dat"};
             StoreScheduleEntry(SystemFileSystem(), paths, "/pictures/sea.bmp", 0,
                                std::chrono::year{2004} / 3 / 5);
         }},
        {"settings store at a close", "pictoday", "HKEY_CURRENT_USER.reg",
         "Failed to set data for 'top'",
         [] {
             setenv("XDG_CONFIG_HOME", "/proc/self/cwd/shared", 1);
             WriteClosingSettings(SystemRegistryStore(), {10, 20, true, "/pictures/sea.bmp", "/"});
         }},
        {"logon entry", "autostart", "Pictoday.desktop", "Failed to set data for 'Pictoday'",
         [] {
             setenv("XDG_CONFIG_DIRS", "/proc/self/cwd/shared", 1);
             TRegistry reg(SystemRegistryStore());
             reg.SetRootKey(HKEY_LOCAL_MACHINE);
             reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Run", true);
             reg.WriteString("Pictoday", "\"/opt/p/pictoday\"");
         }},
    };
    const struct {
        const char* name;
        uid_t linkOwner;
        uid_t runner;
        const char* leadsTo; // below the case's folder
        bool followed;
    } cases[] = {
        {"planted for root by another account", kNobody, kRoot, "only", false},
        {"planted for an account by a third", kDaemon, kNobody, "own", false},
        // Root's own folder is not there yet: nor may it be made.
        {"planted for root, to a folder to be made", kNobody, kRoot, "only/new", false},
        {"root's own link", kRoot, kRoot, "only", true},
        {"root's link, used by an account", kRoot, kNobody, "own", true},
        {"an account's own link", kNobody, kNobody, "own", true},
    };
    int n = 0;
    for (const Place& place : places)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(place.what) + ": " + c.name);
            const std::string top = CaseFolder("folder" + std::to_string(n++));
            std::filesystem::create_directory(top + "/shared");
            Own(top + "/shared", kRoot, 01777);
            std::filesystem::create_directory(top + "/only");
            Own(top + "/only", kRoot, 0700);
            std::filesystem::create_directory(top + "/own");
            Own(top + "/own", kNobody, 0755);
            const std::string link = top + "/shared/" + place.link;
            const std::string planted = InChild(
                [&]() -> std::string {
                    return symlink(("../" + std::string(c.leadsTo)).c_str(),
                                   ("shared/" + std::string(place.link)).c_str()) == 0
                               ? ""
                               : "symlink failed";
                },
                c.linkOwner, top);
            ASSERT_EQ(planted, "");
            ASSERT_EQ(StatOf(link).st_uid, c.linkOwner);

            const std::string report = AsAccount(c.runner, top, [&]() -> std::string {
                try {
                    place.save();
                    return "";
                } catch (const Exception& e) {
                    return e.what();
                }
            });
            const std::string leadsTo = top + "/" + c.leadsTo;
            if (c.followed) {
                EXPECT_EQ(report, "");
                EXPECT_TRUE(std::filesystem::exists(leadsTo + "/" + place.file));
            } else {
                EXPECT_EQ(report, place.refusal);
                EXPECT_EQ(EntriesIn(top + "/only"), 0u) << "made or written through the link";
                EXPECT_EQ(EntriesIn(top + "/own"), 0u) << "written through the link";
            }
            EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode)) << "the link was replaced";
        }
}

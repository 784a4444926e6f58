// Kills and full disks in the middle of saving the schedule: whatever
// happens, the file on disk is one the engine meant to write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "ForwardingFileSystem.h"
#include "MemoryFileSystem.h"
#include "StepsProbe.h"
#include "TempDir.h"
#include "core/Errors.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemTesting.h"
#include "platform/linux/posix_files.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

using namespace pictoday;
using namespace std::chrono;
using pictoday::testing::KillDuring;

namespace {

// A disk that has no room left.
class FullFileSystem final : public pictoday::testing::ForwardingFileSystem {
public:
    MemoryFileSystem inner;
    FullFileSystem() : ForwardingFileSystem(inner) {}
    bool WriteWholeFile(const std::string&, std::string_view) override
    {
        errno = ENOSPC;
        return false;
    }
};

const std::string kFolder = "/home/someone/Pictures/[2004] Holiday";
const Date kStart = year{2004} / 2 / 15;
constexpr std::uint32_t kSeed = 20040215;

// A schedule someone already has: one day the generation rewrites, one it
// leaves alone.
const std::string kExisting = "\r\n[16\\02\\2004]\r\nWall=/old/one.bmp\r\nTile=1\r\n"
                              "\r\n[01\\01\\2004]\r\nWall=/old/two.bmp\r\nTile=0\r\n";

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("picture " + std::to_string(i) + ".bmp");
    return names;
}

void Generate(IFileSystem& files, const ProgramPaths& paths)
{
    TRandom random;
    random.Randomize(kSeed);
    GenerateSchedule(files, paths, kFolder, Names(), kStart, 0, random, '/');
}

class CrashSafety : public ::testing::Test {
protected:
    TempDir tmp;
    ProgramPaths paths{tmp.Dir(), tmp.Dir() + "data/", tmp.Dir() + "data/shedule.dat"};

    void SetUp() override { ASSERT_EQ(mkdir(paths.DataDir.c_str(), 0755), 0); }
    void TearDown() override
    {
        SetBeforeReplaceHook(nullptr);
        posix::UseNamedTemporaries(false);
    }

    // The file before the generation, then after each of its saves.
    std::vector<std::string> States() const
    {
        MemoryFileSystem memory;
        memory.keepSaves = true;
        memory.folders.insert(paths.DataDir);
        memory.files[paths.ScheduleFile] = kExisting;
        Generate(memory, paths);
        std::vector<std::string> states{kExisting};
        states.insert(states.end(), memory.saves.begin(), memory.saves.end());
        return states;
    }

    // Puts the existing schedule back and clears away what a kill left.
    void Reset() const
    {
        std::filesystem::remove_all(paths.DataDir);
        mkdir(paths.DataDir.c_str(), 0755);
        WriteBytes(paths.ScheduleFile, kExisting);
    }

    // Where in the list of states the file on disk stands, or -1.
    int StateOnDisk(const std::vector<std::string>& states) const
    {
        const std::string bytes = ReadBytes(paths.ScheduleFile);
        const auto it = std::find(states.begin(), states.end(), bytes);
        return it == states.end() ? -1 : int(it - states.begin());
    }
};

} // namespace

TEST_F(CrashSafety, AKillJustBeforeEachReplaceLeavesThePreviousState)
{
    const std::vector<std::string> states = States();
    ASSERT_EQ(states.size(), std::size_t(1 + 2 * kScheduleDays));
    for (int k = 0; k < 2 * kScheduleDays; ++k) {
        Reset();
        const int status = KillDuring([&] {
            int save = 0;
            SetBeforeReplaceHook([&save, k] {
                if (save++ == k)
                    raise(SIGKILL);
            });
            Generate(SystemFileSystem(), paths);
        });
        ASSERT_NE(status, -1) << "no child";
        ASSERT_TRUE(WIFSIGNALED(status)) << "save " << k << " was never reached";
        ASSERT_EQ(StateOnDisk(states), k) << "killed before save " << k;
    }
}

TEST_F(CrashSafety, KillsAtRandomMomentsOfAGenerationLeaveAStateItPassesThrough)
{
    const std::vector<std::string> states = States();

    // How long one generation takes here sets the range of the kill delays,
    // so that they fall all over it.
    Reset();
    const auto begin = steady_clock::now();
    Generate(SystemFileSystem(), paths);
    const auto span = duration_cast<microseconds>(steady_clock::now() - begin);
    ASSERT_EQ(StateOnDisk(states), int(states.size()) - 1);

    std::mt19937 draw(kSeed);
    std::uniform_int_distribution<long> delay(0, long(span.count() * 11 / 10));
    std::set<int> reached;
    for (int run = 0; run < 200; ++run) {
        Reset();
        const int status =
            KillDuring([&] { Generate(SystemFileSystem(), paths); }, microseconds(delay(draw)));
        ASSERT_NE(status, -1) << "no child";
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

        const int state = StateOnDisk(states);
        ASSERT_GE(state, 0) << "run " << run << " left a file the engine never wrote:\n"
                            << ReadBytes(paths.ScheduleFile);
        TIniFile32 ini(paths.ScheduleFile, SystemFileSystem());
        EXPECT_EQ(TIniFile32::JoinLines(ini.Lines()), states[std::size_t(state)]);
        reached.insert(state);
    }
    RecordProperty("distinct_states_reached", int(reached.size()));
}

namespace {

// The body's report: empty for success, "skip: ..." when the machine does
// not allow the setting up, anything else is a failure.
using pictoday::testing::InChild;

// Beside the schedule's own lock file, which every store leaves there.
std::size_t EntriesIn(const std::string& folder)
{
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        n += e.path().filename() == ".shedule.dat.lock" ? 0 : 1;
    return n;
}

// A store that cannot be done must say so with the file's name, and leave
// the old file as it was and nothing beside it.
std::string ExpectRefusedStore(const ProgramPaths& paths, const std::string& before,
                               std::size_t entriesBefore)
{
    const std::string wall(3000, 'w');
    try {
        StoreScheduleEntry(SystemFileSystem(), paths, wall, 1, year{2004} / 3 / 6);
        return "the store succeeded on a full disk";
    } catch (const EFCreateError& e) {
        if (e.what() != "Cannot create file " + paths.ScheduleFile)
            return std::string("wrong message: ") + e.what();
    }
    if (ReadBytes(paths.ScheduleFile) != before)
        return "the old file changed";
    if (EntriesIn(paths.DataDir) != entriesBefore)
        return "something was left beside the file";
    return "";
}

} // namespace

TEST_F(CrashSafety, AFullTmpfsLeavesThePreviousFileAndSaysCannotCreateFile)
{
    const std::string result = InChild([this]() -> std::string {
        // A mount of our own, seen by this child only and gone with it.
        if (unshare(CLONE_NEWNS) != 0)
            return "skip: no mount namespace here (unshare: " + std::string(strerror(errno)) + ")";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "skip: mounts cannot be made private here";
        if (mount("tmpfs", paths.DataDir.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            return "skip: cannot mount a tmpfs here (" + std::string(strerror(errno)) + ")";

        StoreScheduleEntry(SystemFileSystem(), paths, "/old/one.bmp", 0, year{2004} / 3 / 5);
        const std::string before = ReadBytes(paths.ScheduleFile);
        const std::string filler = paths.DataDir + "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string block(4096, 'x');
            while (out.write(block.data(), block.size()))
                ;
        }
        if (std::string problem = ExpectRefusedStore(paths, before, 2); !problem.empty())
            return problem;

        // With room again the same store goes through.
        std::filesystem::remove(filler);
        StoreScheduleEntry(SystemFileSystem(), paths, std::string(3000, 'w'), 1,
                           year{2004} / 3 / 6);
        umount2(paths.DataDir.c_str(), MNT_DETACH);
        return "";
    });
    if (result.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << result.substr(6) << "; the failing service and the file size limit "
                     << "stand in for a full disk in the other tests";
    EXPECT_EQ(result, "");
}

TEST_F(CrashSafety, AWriteThatRunsOutOfRoomLeavesThePreviousFile)
{
    // The real save, stopped part-way by the file size limit as a full disk
    // would stop it; no privileges needed.
    StoreScheduleEntry(SystemFileSystem(), paths, "/old/one.bmp", 0, year{2004} / 3 / 5);
    const std::string before = ReadBytes(paths.ScheduleFile);
    const std::string result = InChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size() + 100, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "setrlimit failed";
        return ExpectRefusedStore(paths, before, 1);
    });
    EXPECT_EQ(result, "");
}

TEST(FullDisk, AFileSystemWithoutRoomLeavesThePreviousFileAndSaysCannotCreateFile)
{
    FullFileSystem files;
    const ProgramPaths paths{"/p/", "/p/data/", "/p/data/shedule.dat"};
    files.inner.folders.insert(paths.DataDir);
    files.inner.files[paths.ScheduleFile] = kExisting;
    try {
        StoreScheduleEntry(files, paths, "/new.bmp", 0, year{2004} / 3 / 5);
        FAIL() << "the store succeeded on a full disk";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file /p/data/shedule.dat");
    }
    EXPECT_EQ(files.inner.files[paths.ScheduleFile], kExisting);
}

// Saves of one file over and over, killed at random moments: each kill must
// leave the old bytes or the new ones whole, and the next save must leave
// nothing beside the file, whichever kind of temporary the saves use.
TEST_F(CrashSafety, RepeatedKillsDuringSavesLeaveNoTornFileAndNothingBehind)
{
    const std::string& file = paths.ScheduleFile;
    std::string big, small;
    for (int i = 0; i < 1500; ++i)
        big += "Wall=/pictures/" + std::to_string(i) + ".bmp\r\n";
    for (int i = 0; i < 40; ++i)
        small += "Tile=" + std::to_string(i) + "\r\n";
    const std::string saved[] = {kExisting, big, small};

    // How long one save takes here sets the range of the kill delays.
    Reset();
    const auto begin = steady_clock::now();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(SystemFileSystem().WriteWholeFile(file, i % 2 ? small : big));
    const long perSave =
        std::max(50L, long(duration_cast<microseconds>(steady_clock::now() - begin).count() / 20));

    std::mt19937 draw(kSeed);
    std::uniform_int_distribution<long> delay(0, 3 * perSave);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
        posix::UseNamedTemporaries(named);
        Reset();
        int kills = 0, torn = 0, leftByKill = 0, leftAfterNextSave = 0;
        for (int run = 0; run < 300; ++run) {
            const int status = KillDuring(
                [&] {
                    for (unsigned n = 0;; ++n)
                        SystemFileSystem().WriteWholeFile(file, n % 2 ? small : big);
                },
                microseconds(delay(draw)));
            ASSERT_NE(status, -1) << "no child";
            kills += WIFSIGNALED(status) ? 1 : 0;

            const std::string bytes = ReadBytes(file);
            if (std::find(std::begin(saved), std::end(saved), bytes) == std::end(saved))
                ++torn;
            leftByKill += int(EntriesIn(paths.DataDir)) - 1;
            ASSERT_TRUE(SystemFileSystem().WriteWholeFile(file, bytes));
            leftAfterNextSave += int(EntriesIn(paths.DataDir)) - 1;
        }
        std::printf("%s temporaries: %d kills, %d torn files, %d temporaries left by a kill, "
                    "%d left after the next save\n",
                    named ? "named" : "unnamed", kills, torn, leftByKill, leftAfterNextSave);
        const std::string kind = named ? "named_" : "unnamed_";
        RecordProperty(kind + "kills", kills);
        RecordProperty(kind + "torn", torn);
        RecordProperty(kind + "left_by_kill", leftByKill);
        RecordProperty(kind + "left_after_next_save", leftAfterNextSave);
        EXPECT_EQ(kills, 300);
        EXPECT_EQ(torn, 0);
        EXPECT_EQ(leftAfterNextSave, 0);
    }
}

// A close over a settings store holding lines it cannot read first keeps a
// copy of the file beside it. Killed just before each of its file steps in
// turn, the close must leave every copy whole or none at all, whichever kind
// of temporary it uses; the next close then saves, leaving nothing torn or
// temporary behind.
TEST(DamagedStoreCopy, AKillAtEachFileStepOfACloseLeavesEachCopyWholeOrAbsent)
{
    using namespace pictoday::testing;
    TempDir tmp;
    const std::string config = std::filesystem::canonical(tmp.Dir()).string() + "/config";
    const std::string folder = config + "/pictoday";
    const std::string store = folder + "/HKEY_CURRENT_USER.reg";
    // Long enough that writing it could stop part-way.
    std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n";
    for (int i = 0; i < 2000; ++i)
        damaged += "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i) + "\n";
    damaged += "garbage\n";
    const auto copies = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().starts_with("HKEY_CURRENT_USER.reg.bad-"))
                found.push_back(ReadBytes(e.path()));
        return found;
    };
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
        Variables variables{{"PICTODAY_STEPS_UNDER", config}};
        if (named)
            variables.push_back({"PICTODAY_NAMED_TEMPORARIES", "1"});
        int kills = 0, whole = 0, torn = 0, leftAfterNextClose = 0;
        for (int step = 0; step < 200; ++step) {
            std::filesystem::remove_all(config);
            std::filesystem::create_directories(folder);
            WriteBytes(store, damaged);
            Variables killed = variables;
            killed.push_back({"PICTODAY_KILL_AT_STEP", std::to_string(step)});
            const Ended close = RunProbe({"close", config}, killed);
            if (close.Ok())
                break; // the close has fewer steps
            ASSERT_TRUE(close.Killed()) << close.errors << " (status " << close.status << ")";
            ++kills;
            for (const std::string& copy : copies())
                ++(copy == damaged ? whole : torn);

            const Ended next = RunProbe({"close", config}, variables);
            ASSERT_TRUE(next.Ok()) << next.errors;
            EXPECT_NE(ReadBytes(store).find("\"Ledit\"=\"/pictures/sea.bmp\""), std::string::npos);
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
                ++entries;
            const std::vector<std::string> after = copies();
            leftAfterNextClose += int(entries - 1 - after.size());
            for (const std::string& copy : after)
                torn += copy == damaged ? 0 : 1;
        }
        std::printf("%s temporaries: %d kills, %d whole copies and %d torn ones after a kill, "
                    "%d other files left after the next close\n",
                    named ? "named" : "unnamed", kills, whole, torn, leftAfterNextClose);
        EXPECT_GT(kills, 5);
        EXPECT_GT(whole, 0);
        EXPECT_EQ(torn, 0);
        EXPECT_EQ(leftAfterNextClose, 0);
    }
}

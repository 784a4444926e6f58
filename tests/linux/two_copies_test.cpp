// Two copies of the program (one started at logon, one from the menu)
// changing the schedule at the same moment, on a disk where every file step
// takes a while: each change must be made on the other's result, as if they
// had come one after the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "MemoryFileSystem.h"
#include "StepsProbe.h"
#include "TempDir.h"
#include "schedule/Generator.h"
#include "schedule/Schedule.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

const std::string kExisting = "\r\n[01\\01\\2004]\r\nWall=/old/one.bmp\r\nTile=1\r\n";

// An action as the probe runs it, and as the same code does it in memory.
struct Action {
    std::vector<std::string> args; // after the program folder
    std::function<void(IFileSystem&, const ProgramPaths&)> apply;
    // Each of its file steps takes this long: a Trash, one step in all,
    // must fall in the middle of the other copy's steps.
    int stepMs = 5;
};

Date March(int day)
{
    return year{2004} / 3 / day;
}

Action Update(int day, const std::string& wall)
{
    return {{"update", std::to_string(day), wall}, [=](IFileSystem& files, const ProgramPaths& p) {
                StoreScheduleEntryOnce(files, p, wall, 0, March(day));
            }};
}

Action Create(int day)
{
    return {{"create", std::to_string(day)}, [=](IFileSystem& files, const ProgramPaths& p) {
                TRandom random;
                random.Randomize(std::uint32_t(day));
                GenerateScheduleOnce(files, p, kProbeFolder, kProbeNames, March(day), 1, random,
                                     '/');
            }};
}

Action Trash()
{
    return {{"trash"},
            [](IFileSystem& files, const ProgramPaths& p) {
                TrashSchedule(files, p.ScheduleFile, [] { return true; });
            },
            25};
}

class TwoCopies : public ::testing::Test {
protected:
    TempDir tmp;
    const std::string program = std::filesystem::canonical(tmp.Dir()).string() + "/program";
    const ProgramPaths paths{program + "/", program + "/data/", program + "/data/shedule.dat"};

    void Reset() const
    {
        std::filesystem::remove_all(program);
        std::filesystem::create_directories(paths.DataDir);
        WriteBytes(paths.ScheduleFile, kExisting);
    }

    std::optional<std::string> OnDisk() const
    {
        if (!std::filesystem::exists(paths.ScheduleFile))
            return std::nullopt;
        return ReadBytes(paths.ScheduleFile);
    }

    // The schedule after the actions one after the other, in this order.
    std::optional<std::string> InTurn(const std::vector<const Action*>& actions) const
    {
        MemoryFileSystem memory;
        memory.folders.insert(paths.DataDir);
        memory.files[paths.ScheduleFile] = kExisting;
        for (const Action* action : actions)
            action->apply(memory, paths);
        const auto it = memory.files.find(paths.ScheduleFile);
        return it == memory.files.end() ? std::nullopt : std::optional(it->second);
    }

    std::vector<std::string> ArgsOf(const Action& action, bool wait) const
    {
        std::vector<std::string> args;
        if (wait)
            args.push_back("wait");
        args.push_back(action.args.front());
        args.push_back(program);
        args.insert(args.end(), action.args.begin() + 1, action.args.end());
        return args;
    }

    // Both started at one moment on the slow disk; what each said.
    std::vector<Ended> Together(const Action& a, const Action& b) const
    {
        int go[2];
        if (pipe(go) != 0)
            return {};
        const auto slow = [this](const Action& action) {
            return Variables{{"PICTODAY_STEPS_UNDER", program},
                             {"PICTODAY_STEP_DELAY_MS", std::to_string(action.stepMs)}};
        };
        std::vector<Probe> probes{StartProbe(ArgsOf(a, true), slow(a), go[0]),
                                  StartProbe(ArgsOf(b, true), slow(b), go[0])};
        close(go[0]);
        const char both[2] = {1, 1};
        const bool started = write(go[1], both, 2) == 2;
        close(go[1]);
        std::vector<Ended> ended;
        for (Probe& probe : probes)
            ended.push_back(Finish(probe));
        return started ? ended : std::vector<Ended>{};
    }
};

} // namespace

TEST_F(TwoCopies, ChangesMadeAtOnceAreMadeOneAfterTheOther)
{
    const Action five = Update(5, "/pictures/five.bmp");
    const Action six = Update(6, "/pictures/six.bmp");
    const Action create = Create(1);
    const Action trash = Trash();
    const struct {
        const char* name;
        const Action& first;
        const Action& second;
    } cases[] = {
        {"two Updates", five, six},
        {"a Create and an Update of a day it writes", create, six},
        {"a Trash and an Update", trash, five},
    };
    constexpr int kTries = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto oneWay = InTurn({&c.first, &c.second});
        const auto otherWay = InTurn({&c.second, &c.first});
        int lost = 0;
        for (int run = 0; run < kTries; ++run) {
            Reset();
            const std::vector<Ended> ended = Together(c.first, c.second);
            ASSERT_EQ(ended.size(), 2u);
            for (const Ended& e : ended)
                ASSERT_TRUE(e.Ok()) << e.errors << " (status " << e.status << ")";
            const auto result = OnDisk();
            if (result != oneWay && result != otherWay)
                ++lost;
        }
        std::printf("%s: %d of %d tries lost a change\n", c.name, lost, kTries);
        EXPECT_EQ(lost, 0);
    }
}

TEST_F(TwoCopies, ACopyStuckHoldingTheScheduleHoldsTheOtherOnlyAWhile)
{
    // The first copy stops where it reads the file, as on a disk that has
    // stopped answering; the other's Update is refused, as for a file held
    // open, and its Trash leaves the file, both after a bounded wait.
    Reset();
    const Action five = Update(5, "/pictures/five.bmp");
    Probe stuck = StartProbe(ArgsOf(five, false), {{"PICTODAY_STEPS_UNDER", program},
                                                   {"PICTODAY_STOP_AT", paths.ScheduleFile}});
    int status = 0;
    ASSERT_EQ(waitpid(stuck.pid, &status, WUNTRACED), stuck.pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the first copy never reached the file";

    const Ended update = RunProbe(ArgsOf(Update(6, "/pictures/six.bmp"), false));
    EXPECT_EQ(WEXITSTATUS(update.status), 1);
    EXPECT_EQ(update.errors, "Cannot create file " + paths.ScheduleFile);
    const Ended trash = RunProbe(ArgsOf(Trash(), false));
    EXPECT_TRUE(trash.Ok()) << trash.errors;
    EXPECT_EQ(OnDisk(), kExisting);

    kill(stuck.pid, SIGCONT);
    const Ended first = Finish(stuck);
    EXPECT_TRUE(first.Ok()) << first.errors;
    EXPECT_EQ(OnDisk(), InTurn({&five}));
}

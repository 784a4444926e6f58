// One action of the program on the real disk, run as a copy of the program
// of its own, so that tests can run two at once or kill one part-way
// (slow_steps.cpp, linked in, slows or stops its file steps):
//
//   file_steps_probe [wait] update PROGRAM_DIR DAY WALL   Update of 2004-03-DAY, centred
//   file_steps_probe [wait] create PROGRAM_DIR DAY        Create of 32 days from 2004-03-DAY
//   file_steps_probe [wait] trash PROGRAM_DIR             Trash, answered Yes
//   file_steps_probe close CONFIG_HOME                    a close's five settings
//
// With "wait" it first reads one byte from its input, so that copies start
// together. An error is printed and the status is 1. With
// PICTODAY_NAMED_TEMPORARIES set, saves use named temporaries.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#include "StepsProbe.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/linux/posix_files.h"
#include "schedule/Generator.h"
#include "schedule/Schedule.h"
#include "settings/Settings.h"

using namespace pictoday;
using namespace std::chrono;

namespace {

ProgramPaths PathsOf(const std::string& programDir)
{
    return {programDir + "/", programDir + "/data/", programDir + "/data/shedule.dat"};
}

Date March(const char* day)
{
    return year{2004} / 3 / std::atoi(day);
}

int Run(const std::vector<std::string>& args)
{
    const std::string& action = args.at(0);
    IFileSystem& files = SystemFileSystem();
    if (action == "update") {
        StoreScheduleEntryOnce(files, PathsOf(args.at(1)), args.at(3), 0,
                               March(args.at(2).c_str()));
    } else if (action == "create") {
        TRandom random;
        random.Randomize(std::uint32_t(std::atoi(args.at(2).c_str())));
        GenerateScheduleOnce(files, PathsOf(args.at(1)), testing::kProbeFolder,
                             testing::kProbeNames, March(args.at(2).c_str()), 1, random, '/');
    } else if (action == "trash") {
        TrashSchedule(files, PathsOf(args.at(1)).ScheduleFile, [] { return true; });
    } else if (action == "close") {
        setenv("XDG_CONFIG_HOME", args.at(1).c_str(), 1);
        WriteClosingSettings(SystemRegistryStore(), {120, 80, false, "/pictures/sea.bmp", "/"});
    } else {
        std::fprintf(stderr, "unknown action %s\n", action.c_str());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "wait") {
        args.erase(args.begin());
        char go = 0;
        if (read(0, &go, 1) != 1)
            return 2;
    }
    if (args.empty())
        return 2;
    posix::UseNamedTemporaries(std::getenv("PICTODAY_NAMED_TEMPORARIES") != nullptr);
    try {
        return Run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

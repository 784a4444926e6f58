// One action of the program on the real disk, run as a copy of the program
// of its own, so that tests can kill it part-way (slow_steps.cpp, linked
// in, slows, stops or kills it at its file steps):
//
//   file_steps_probe close CONFIG_HOME                    a close's five settings
//
// An error is printed and the status is 1. With PICTODAY_NAMED_TEMPORARIES
// set, saves use named temporaries.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/posix_files.h"
#include "settings/Settings.h"

using namespace pictoday;

namespace {

int Run(const std::vector<std::string>& args)
{
    const std::string& action = args.at(0);
    if (action == "close") {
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

#pragma once
// file_steps_probe (tests/linux/file_steps_probe.cpp), started as a copy of
// the program of its own, its file steps slowed, stopped or killed through
// the variables of slow_steps.cpp.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pictoday::testing {

// What Create draws from.
inline constexpr const char* kProbeFolder = "/pictures";
inline const std::vector<std::string> kProbeNames = {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"};

using Variables = std::vector<std::pair<std::string, std::string>>;

struct Probe {
    pid_t pid = -1;
    int errors = -1; // the read end of its standard error
};

// With an input, the probe's standard input is that descriptor.
inline Probe StartProbe(const std::vector<std::string>& args, const Variables& variables,
                        int input = -1)
{
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        if (input >= 0)
            dup2(input, 0);
        dup2(errors[1], 2);
        for (const auto& [name, value] : variables)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(PICTODAY_FILE_STEPS_PROBE)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(errors[1]);
    return {pid, errors[0]};
}

struct Ended {
    int status = -1;    // waitpid's
    std::string errors; // what it printed
    bool Ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    bool Killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
};

inline Ended Finish(Probe& probe)
{
    Ended ended;
    char buffer[512];
    for (ssize_t n; (n = read(probe.errors, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        ended.errors.append(buffer, std::size_t(n));
    }
    close(probe.errors);
    while (waitpid(probe.pid, &ended.status, 0) < 0 && errno == EINTR)
        ;
    if (!ended.errors.empty() && ended.errors.back() == '\n')
        ended.errors.pop_back();
    return ended;
}

inline Ended RunProbe(const std::vector<std::string>& args, const Variables& variables = {})
{
    Probe probe = StartProbe(args, variables);
    return Finish(probe);
}

} // namespace pictoday::testing

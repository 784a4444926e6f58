#pragma once
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <exception>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pictoday::testing {

// Runs body in a forked child and gives back what it reported: empty for
// success. With an account other than root (0) the child first becomes that
// user and group with no other groups, as `setpriv --reuid=N --regid=N
// --clear-groups` does: the tests run as root, whose writes no file mode
// stops. With a folder, the child works in it. An exception that escapes
// body is reported, and a child that dies says so.
inline std::string InChild(const std::function<std::string()>& body, uid_t account = 0,
                           const std::string& folder = {})
{
    int report[2];
    if (pipe(report) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        close(report[0]);
        std::string message;
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            message = "chdir failed";
        else if (account != 0 &&
                 (setgroups(0, nullptr) != 0 || setresgid(account, account, account) != 0 ||
                  setresuid(account, account, account) != 0))
            message = "could not become " + std::to_string(account);
        else {
            try {
                message = body();
            } catch (const std::exception& e) {
                message = std::string("unexpected error: ") + e.what();
            }
        }
        if (!message.empty() && write(report[1], message.data(), message.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(report[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        message.append(buffer, std::size_t(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        message += " (the child died: status " + std::to_string(status) + ")";
    return message;
}

// Runs body in a forked child, as a save that a kill or a crash cuts short,
// and gives back waitpid's status (-1 when no child could be made). With a
// delay the child is killed (SIGKILL) that long after the body starts,
// unless it ended first; without one, the body ends the child itself, from
// a hook at the step it chose. A body that returns ends it with status 0,
// one that throws with status 3.
inline int KillDuring(const std::function<void()>& body,
                      std::optional<std::chrono::microseconds> after = std::nullopt)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(ready[0]);
        close(ready[1]);
        return -1;
    }
    if (child == 0) {
        close(ready[0]);
        const char go = 1;
        if (write(ready[1], &go, 1) != 1)
            _exit(2);
        try {
            body();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    while (read(ready[0], &go, 1) < 0 && errno == EINTR)
        ;
    close(ready[0]);
    if (after) {
        const long us = long(after->count());
        const timespec pause{us / 1000000, (us % 1000000) * 1000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
    }
    int status = -1;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        ;
    return status;
}

} // namespace pictoday::testing

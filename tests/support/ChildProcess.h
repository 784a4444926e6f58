#pragma once
#include <cerrno>
#include <exception>
#include <functional>
#include <grp.h>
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

} // namespace pictoday::testing

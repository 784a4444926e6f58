/*
 * Tells where the running program and its data folder are, "" when unknown, and sets the C
 * library's heap count.
 */
#include <climits>
#include <malloc.h>
#include <unistd.h>

#include "platform/System.h"
#include "platform/linux/user_folders.h"

namespace pictoday {

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no NUL, so the string is built from the count it returns.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

std::string UserDataFolder()
{
    const std::string base = posix::XdgFolder("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? std::string() : base + "/pictoday/";
}

void UseOneHeapForEveryThread()
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace pictoday

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "platform/System.h"

namespace pictoday {

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

std::string UserDataFolder()
{
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home)
            return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/pictoday/";
}

char PathSeparator() { return '/'; }

} // namespace pictoday

/*
 * Works out the user's folders from the environment, with fixed fallbacks. An unknown home passes
 * up as "" through XdgFolder, so no path is built on an empty base.
 */
#include "platform/linux/user_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace pictoday::posix {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

std::string XdgFolder(const char* variable, std::string_view belowHome)
{
    // A relative value is treated as if it were not set.
    if (const char* set = std::getenv(variable); set && set[0] == '/')
        return set;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + std::string(belowHome);
}

std::string UserHiveFile()
{
    const std::string config = XdgFolder("XDG_CONFIG_HOME", "/.config");
    return config.empty() ? std::string() : config + "/pictoday/HKEY_CURRENT_USER.reg";
}

std::string AutostartFolder()
{
    std::string first;
    // Only the first entry counts: "/a:/b" gives "/a/autostart". If it is empty or relative,
    // /etc/xdg is used and later entries are not tried.
    if (const char* dirs = std::getenv("XDG_CONFIG_DIRS"))
        first = std::string(dirs).substr(0, std::string(dirs).find(':'));
    if (first.empty() || first.front() != '/')
        first = "/etc/xdg";
    return first + "/autostart";
}

} // namespace pictoday::posix

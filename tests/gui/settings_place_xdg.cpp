/*
 * Points the XDG configuration variables of the test process at paths under a given folder, which
 * must end in a separator because names are appended directly.
 */
#include <cstdlib>
#include <filesystem>

#include "TempDir.h"
#include "SettingsPlace.h"

namespace pictoday::testing {

void SetEnvironment(const char* name, const std::string& value)
{
    setenv(name, value.c_str(), 1);
}

void UseSettingsIn(const std::string& dir)
{
    SetEnvironment("XDG_CONFIG_HOME", dir + "config");
}

void UseLogonEntriesIn(const std::string& dir)
{
    SetEnvironment("XDG_CONFIG_DIRS", dir + "xdg");
}

void MakeSettingsUnwritable(const std::string& dir)
{
    // A path below a regular file cannot be created, whatever permissions the user has.
    WriteBytes(dir + "plain", "not a folder");
    SetEnvironment("XDG_CONFIG_HOME", dir + "plain/config");
}

void MakeLogonEntriesUnwritable(const std::string& dir)
{
    WriteBytes(dir + "plain", "");
    SetEnvironment("XDG_CONFIG_DIRS", dir + "plain/xdg");
}

bool LogonEntryExists(const std::string& dir)
{
    return std::filesystem::exists(dir + "xdg/autostart/Pictoday.desktop");
}

} // namespace pictoday::testing

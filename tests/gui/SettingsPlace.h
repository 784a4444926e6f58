#pragma once
#include <string>

// Where a test's settings store and logon entry live, each test starting
// with none: folders of the test's own on Linux (XDG_CONFIG_HOME and
// XDG_CONFIG_DIRS under dir), the registry's keys on Windows, emptied.
namespace pictoday::testing {

void UseSettingsIn(const std::string& dir);
void UseLogonEntriesIn(const std::string& dir);

// Every later settings write fails. On Linux (where root may write any mode)
// a regular file stands where the store's parent folder should be; on
// Windows the settings key allows reading alone (its DACL).
void MakeSettingsUnwritable(const std::string& dir);
// The same for the logon entry.
void MakeLogonEntriesUnwritable(const std::string& dir);

bool LogonEntryExists(const std::string& dir);

void SetEnvironment(const char* name, const std::string& value);

} // namespace pictoday::testing

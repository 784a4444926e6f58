#pragma once
// Where the Linux back ends find the user's folders. Each is worked out at
// every call, so a changed environment takes effect at once.
#include <string>
#include <string_view>

namespace pictoday::posix {

// The variable's value, "" when it is not set.
std::string Env(const char* name);

// $HOME, or the account's home folder where it is unset or empty; "" when
// neither is known.
std::string HomeFolder();

// The XDG base folder named by the variable when it holds an absolute path,
// else belowHome under the home folder; "" without either.
std::string XdgFolder(const char* variable, std::string_view belowHome);

// The file holding HKEY_CURRENT_USER; "" when no config folder is known.
std::string UserHiveFile();

// The first system XDG config folder's autostart folder.
std::string AutostartFolder();

} // namespace pictoday::posix

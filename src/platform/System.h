#pragma once
#include <string>

namespace pictoday {

// Full path of the running executable, links resolved.
std::string ExecutablePath();

// The per-user data folder used when the program's own folder cannot take
// a data folder (an installed copy): ends with the separator.
std::string UserDataFolder();

} // namespace pictoday

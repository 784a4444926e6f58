#pragma once
#include <string>

namespace pictoday {

// Where the window position, the Auto-Run choice, the last file name and
// the selection window's folder are kept (current user).
inline const std::string SettingsKey = "\\Software\\Tarvenn\\Pictoday\\Setup";

} // namespace pictoday

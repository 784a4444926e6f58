#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "schedule/FolderTexts.h"

namespace pictoday {

// How this platform writes folders.
const FolderStyle& SystemFolderStyle();

// The drives the selection window offers, each a root of SystemFolderStyle.
std::vector<std::string> SystemDrives();

// A path in the system's bytes as the C++ library's path, and back. On
// Windows the library's narrow texts are UTF-8, not the system code page
// the program's texts are in.
std::filesystem::path LibraryPath(const std::string& path);
std::string SystemPath(const std::filesystem::path& path);

} // namespace pictoday

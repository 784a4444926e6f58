#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/FolderTexts.h"

namespace pictoday {

// How this platform writes folders.
const FolderStyle& SystemFolderStyle();

// The drives the selection window offers, each a root of SystemFolderStyle.
std::vector<std::string> SystemDrives();

// How the platform hides a file or folder from the selection window's
// lists: Linux by a name that begins with ".", Windows by the hidden or
// system attribute (a dot there is part of an ordinary name).
bool HidesDotNames();
bool IsHiddenByAttributes(const std::filesystem::directory_entry& entry);

// A path in the system's bytes as the C++ library's path, and back. On
// Windows the library's narrow texts are UTF-8, not the system code page
// the program's texts are in.
std::filesystem::path LibraryPath(const std::string& path);
std::string SystemPath(const std::filesystem::path& path);

} // namespace pictoday

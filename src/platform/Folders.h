#pragma once
#include <string>
#include <vector>

#include "schedule/FolderTexts.h"

namespace pictoday {

// How this platform writes folders.
const FolderStyle& SystemFolderStyle();

// The drives the selection window offers, each a root of SystemFolderStyle.
std::vector<std::string> SystemDrives();

} // namespace pictoday

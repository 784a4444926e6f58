#pragma once
#include <string>

#include "platform/FileSystem.h"

namespace pictoday {

struct ProgramPaths {
    std::string ProgramDir;   // the executable's folder, separator included
    std::string DataDir;      // ProgramDir + "data" + separator, as a rule
    std::string ScheduleFile; // DataDir + "shedule.dat"
};

// The folder part of a path, up to and including its last separator.
std::string FolderOf(const std::string& path, char separator);

// The file that installing puts beside the executable: a copy with it is
// an installed one.
inline constexpr const char* kInstalledMarker = "installed";

// The data folder lives beside the executable when it is there or can be
// made there (a build tree, an unpacked portable folder). An installed copy
// keeps it in the user's data folder whoever runs it, root included, as
// does a copy in a folder that can take no data folder; the parents are
// made here so that the first store can create the data folder itself.
// Without a user's data folder, beside the executable.
ProgramPaths DerivePaths(IFileSystem& files, const std::string& executablePath,
                         const std::string& userDataFolder, char separator);
// The same paths with no folder made.
ProgramPaths LookUpPaths(IFileSystem& files, const std::string& executablePath,
                         const std::string& userDataFolder, char separator);

} // namespace pictoday

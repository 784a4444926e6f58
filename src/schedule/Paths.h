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

// The data folder lives beside the executable when it is there or can be
// made there; an installed copy in a read-only folder keeps it in the
// user's data folder instead, whose parents are made here so that the first
// store can create the data folder itself.
ProgramPaths DerivePaths(IFileSystem& files, const std::string& executablePath,
                         const std::string& userDataFolder, char separator);

} // namespace pictoday

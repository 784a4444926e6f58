#include "schedule/Paths.h"

namespace pictoday {

std::string FolderOf(const std::string& path, char separator)
{
    const std::size_t last = path.rfind(separator);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

namespace {

void MakeFolders(IFileSystem& files, const std::string& folder, char separator)
{
    for (std::size_t pos = folder.find(separator, 1); pos != std::string::npos;
         pos = folder.find(separator, pos + 1)) {
        const std::string part = folder.substr(0, pos);
        if (!files.DirectoryExists(part))
            files.CreateDir(part);
    }
}

} // namespace

ProgramPaths DerivePaths(IFileSystem& files, const std::string& executablePath,
                         const std::string& userDataFolder, char separator)
{
    ProgramPaths paths;
    paths.ProgramDir = FolderOf(executablePath, separator);
    const std::string beside = paths.ProgramDir + "data" + separator;
    const bool installed = files.FileExists(paths.ProgramDir + kInstalledMarker);
    if (userDataFolder.empty() ||
        (!installed && (files.DirectoryExists(beside) || files.CanCreateIn(paths.ProgramDir)))) {
        paths.DataDir = beside;
    } else {
        MakeFolders(files, userDataFolder, separator);
        paths.DataDir = userDataFolder + "data" + separator;
    }
    paths.ScheduleFile = paths.DataDir + "shedule.dat";
    return paths;
}

} // namespace pictoday

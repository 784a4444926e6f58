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

// Where the data folder goes: beside the executable (true), or in the
// user's data folder.
bool DataBeside(IFileSystem& files, const std::string& programDir,
                const std::string& userDataFolder, char separator)
{
    const bool installed = files.FileExists(programDir + kInstalledMarker);
    return userDataFolder.empty() ||
           (!installed && (files.DirectoryExists(programDir + "data" + separator) ||
                           files.CanCreateIn(programDir)));
}

ProgramPaths PathsIn(const std::string& programDir, const std::string& dataFolder, char separator)
{
    ProgramPaths paths;
    paths.ProgramDir = programDir;
    paths.DataDir = dataFolder + "data" + separator;
    paths.ScheduleFile = paths.DataDir + "shedule.dat";
    return paths;
}

} // namespace

ProgramPaths DerivePaths(IFileSystem& files, const std::string& executablePath,
                         const std::string& userDataFolder, char separator)
{
    const std::string programDir = FolderOf(executablePath, separator);
    if (DataBeside(files, programDir, userDataFolder, separator))
        return PathsIn(programDir, programDir, separator);
    MakeFolders(files, userDataFolder, separator);
    return PathsIn(programDir, userDataFolder, separator);
}

ProgramPaths LookUpPaths(IFileSystem& files, const std::string& executablePath,
                         const std::string& userDataFolder, char separator)
{
    const std::string programDir = FolderOf(executablePath, separator);
    return PathsIn(programDir,
                   DataBeside(files, programDir, userDataFolder, separator) ? programDir
                                                                            : userDataFolder,
                   separator);
}

} // namespace pictoday

#include "app/HelpFile.h"

#include "schedule/Paths.h"

namespace pictoday {

std::string HelpFilePath(const std::string& executablePath, char separator)
{
    return FolderOf(executablePath, separator) + separator + "help.chm";
}

void OpenHelpFile(IShellOpen& shell, const std::string& executablePath, char separator)
{
    shell.Open(HelpFilePath(executablePath, separator), ShellOwner::Application);
}

} // namespace pictoday

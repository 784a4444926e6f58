#pragma once
#include <string>

#include "platform/ShellOpen.h"

namespace pictoday {

// The help file beside the executable: its folder (separator included),
// then a separator and "help.chm", so the separator stands twice. The shell
// takes such a path as it is.
std::string HelpFilePath(const std::string& executablePath, char separator);

// Asks the shell to open the help file; a missing file or viewer is the
// shell's to report.
void OpenHelpFile(IShellOpen& shell, const std::string& executablePath, char separator);

} // namespace pictoday

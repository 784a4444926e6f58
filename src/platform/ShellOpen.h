#pragma once
#include <string>

namespace pictoday {

// Whose window a shell request is made for: the program's own (the help
// file) or the desktop's (links, which should outlive any of our windows).
enum class ShellOwner { Application, Desktop };

// Opens a file or an address with the program the system associates with
// it, and returns at once. No result: the callers report nothing either
// way, and the shell shows its own complaint.
class IShellOpen {
public:
    virtual ~IShellOpen() = default;
    virtual void Open(const std::string& target, ShellOwner owner) = 0;
};

IShellOpen& SystemShellOpen();

} // namespace pictoday

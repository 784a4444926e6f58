#pragma once
#include <string>

namespace pictoday {

// Full path of the running executable, links resolved.
std::string ExecutablePath();

// The per-user data folder used when the program's own folder cannot take
// a data folder (an installed copy): ends with the separator.
std::string UserDataFolder();

// Every thread started from now on allocates from the one heap the process
// has, where the C library would give threads heaps of their own.
void UseOneHeapForEveryThread();

} // namespace pictoday

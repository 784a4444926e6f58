#pragma once
// The logon list under HKEY_LOCAL_MACHINE, the one machine-wide key the
// program writes, as the first system XDG autostart folder: its value
// "Pictoday" is the Desktop Entry Pictoday.desktop there.
#include <memory>

#include "platform/RegistryStore.h"

namespace pictoday {

// Opens the Run key alone, whatever root it is opened under; no other key
// exists. Writes at once, batch or not.
std::unique_ptr<IRegistryStore> MakeLogonEntryStore();

} // namespace pictoday

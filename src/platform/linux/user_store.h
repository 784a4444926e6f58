#pragma once
// HKEY_CURRENT_USER on Linux: one REGEDIT4 text file in the user's config
// folder (posix::UserHiveFile), so values keep their real types and bytes.
#include <memory>

#include "platform/RegistryStore.h"

namespace pictoday {

// Its keys are the user's whatever root they are opened under; batches hold
// the file's writes back until they commit.
std::unique_ptr<IRegistryStore> MakeUserStore();

} // namespace pictoday

#pragma once
// File steps shared by the Linux back ends that keep data on disk.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pictoday::posix {

// The folder part of a path ("." for a bare name, "/" at the root).
std::string FolderPart(const std::string& path);

// Writes all of data, retrying after signals.
bool WriteAll(int fd, std::string_view data);

// Replaces the file's content in one step: a temporary file beside it,
// flushed, then renamed over it, so a reader or a crash sees the old bytes
// or the new ones whole. A link is followed, not replaced. An existing file
// keeps its mode and is refused when it has no write bits (for root too);
// a new one gets newMode. errno tells why it failed.
bool ReplaceFile(const std::string& path, std::string_view data, mode_t newMode);

} // namespace pictoday::posix

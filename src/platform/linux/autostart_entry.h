#pragma once
// The logon list's one value as an XDG autostart desktop entry, and back.
#include <optional>
#include <string>
#include <string_view>

namespace pictoday::autostart {

// The entry's file in the autostart folder.
std::string FileIn(const std::string& folder);

// The Exec value naming exactly this program, or nothing when a desktop
// file cannot.
std::optional<std::string> ExecFor(const std::string& program);

// The entry for the value's data (the program, quoted or bare, then a NUL),
// or nothing when no entry can name that program.
std::optional<std::string> DesktopEntryFor(const std::string& data);

// The value's data read from an entry: the program in quotes for the forms
// DesktopEntryFor writes, any other Exec as it stands; then a NUL.
std::string DataOfDesktopEntry(std::string_view entry);

} // namespace pictoday::autostart

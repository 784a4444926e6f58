#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/RegistryStore.h"

namespace pictoday {

// Where the window position, the Auto-Run choice, the last file name and
// the selection window's folder are kept (current user).
inline const std::string SettingsKey = "\\Software\\Tarvenn\\Pictoday\\Setup";

// The values under SettingsKey: the main window's position, the Auto-Run
// choice, the last file name, the selection window's folder.
inline constexpr const char* kSettingTop = "top";
inline constexpr const char* kSettingLeft = "left";
inline constexpr const char* kSettingRun = "Run";
inline constexpr const char* kSettingLedit = "Ledit";
inline constexpr const char* kSettingLdir = "Ldir";

// What the main window keeps when it closes.
struct ClosingSettings {
    std::int32_t top = 0;
    std::int32_t left = 0;
    bool run = true;
    std::string ledit;
    std::optional<std::string> ldir; // once the selection window exists
};

// Writes top, left, Run, Ledit and Ldir in that order under SettingsKey,
// made when missing, and keeps them with one save of the store. Raises
// "Failed to set data for '<name>'" for the first value that cannot be
// written, or for 'top' when the save fails; the store is then as before.
void WriteClosingSettings(IRegistryStore& store, const ClosingSettings& settings);

} // namespace pictoday

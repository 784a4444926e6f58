#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "schedule/DateKey.h"
#include "schedule/IniFiles32.h"
#include "schedule/Paths.h"

namespace pictoday {

// The Wall value that stands for "no wallpaper on this day".
inline const std::string kNoEntry = "Pas de papier";

struct ScheduleEntry {
    std::string Wall;
    std::int32_t DisplayMode = 0; // 0 centred, 1 tiled, -1 no choice
};

// The day's entry, or nothing when the day has none.
std::optional<ScheduleEntry> ReadScheduleEntry(IFileSystem& files, const std::string& scheduleFile,
                                               const Date& date);
// The same, the file read into a buffer the caller keeps for the next read.
std::optional<ScheduleEntry> ReadScheduleEntry(IFileSystem& files, const std::string& scheduleFile,
                                               const Date& date, FileBuffer& scratch);

// Writes the day's Wall, then its Tile; creates the data folder (one level)
// first when it is missing.
void StoreScheduleEntry(IFileSystem& files, const ProgramPaths& paths, const std::string& wall,
                        std::int32_t displayMode, const Date& date);

// The engine of one store or generation: the data folder (one level) is made
// first when missing, its result not examined, then the file is loaded under
// its lock, held while the engine lives. "Cannot create file" when another
// copy of the program holds the lock past the wait.
TIniFile32 OpenScheduleForWriting(IFileSystem& files, const ProgramPaths& paths);

// The day's Wall, then its Tile, through an engine the caller holds.
void StoreScheduleEntry(TIniFile32& ini, const std::string& wall, std::int32_t displayMode,
                        const Date& date);

// Update's store: the day's Wall and Tile in one save, so that the file
// never holds the new Wall without its Tile and a slow disk flushes once.
void StoreScheduleEntryOnce(IFileSystem& files, const ProgramPaths& paths, const std::string& wall,
                            std::int32_t displayMode, const Date& date);

// Deletes the schedule file when it exists and confirm() agrees, under its
// lock; left there, as a file in use, when another copy holds it too long.
void TrashSchedule(IFileSystem& files, const std::string& scheduleFile,
                   const std::function<bool()>& confirm);

} // namespace pictoday

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Random.h"
#include "platform/FileSystem.h"
#include "schedule/DateKey.h"
#include "schedule/IniFiles32.h"
#include "schedule/Paths.h"

namespace pictoday {

// A generation always covers this many consecutive days, whatever the month.
inline constexpr int kScheduleDays = 32;

// folder + separator + name, with nothing added or removed: a folder that
// already ends in the separator gives it twice.
std::string WallpaperPath(const std::string& folder, const std::string& name, char separator);

// Gives each of the 32 days from start a name of the list drawn at random
// (a new draw per day) and the display mode: the data folder is made (one
// level) when missing, then one engine writes Wall and Tile of every day,
// each write saving the whole file. An empty list writes nothing. The
// engine's errors end the generation where they occur.
void GenerateSchedule(IFileSystem& files, const ProgramPaths& paths, const std::string& folder,
                      const std::vector<std::string>& names, const Date& start,
                      std::int32_t displayMode, TRandom& random, char separator);

// Create's generation: the same writes ending in one save, so that an
// error on the way writes no day; an empty list writes nothing.
void GenerateScheduleOnce(IFileSystem& files, const ProgramPaths& paths, const std::string& folder,
                          const std::vector<std::string>& names, const Date& start,
                          std::int32_t displayMode, TRandom& random, char separator);

// The 32 days' writes alone, through an engine the caller holds (see
// OpenScheduleForWriting); names must not be empty.
void GenerateSchedule(TIniFile32& ini, const std::string& folder,
                      const std::vector<std::string>& names, const Date& start,
                      std::int32_t displayMode, TRandom& random, char separator);

} // namespace pictoday

#include "schedule/Schedule.h"

#include "schedule/IniFiles32.h"

namespace pictoday {

namespace {

std::optional<ScheduleEntry> EntryOf(const TIniFile32& ini, const Date& date)
{
    const std::string section = DateKey(date);
    ScheduleEntry entry;
    entry.Wall = ini.ReadString(section, "Wall", kNoEntry);
    entry.DisplayMode = ini.ReadInteger(section, "Tile", 0);
    if (entry.Wall == kNoEntry)
        return std::nullopt;
    return entry;
}

} // namespace

std::optional<ScheduleEntry> ReadScheduleEntry(IFileSystem& files, const std::string& scheduleFile,
                                               const Date& date)
{
    return EntryOf(TIniFile32(scheduleFile, files), date);
}

std::optional<ScheduleEntry> ReadScheduleEntry(IFileSystem& files, const std::string& scheduleFile,
                                               const Date& date, FileBuffer& scratch)
{
    return EntryOf(TIniFile32(scheduleFile, files, scratch, DateKey(date)), date);
}

TIniFile32 OpenScheduleForWriting(IFileSystem& files, const ProgramPaths& paths)
{
    if (!files.DirectoryExists(paths.DataDir))
        files.CreateDir(paths.DataDir);
    return TIniFile32(paths.ScheduleFile, files);
}

void StoreScheduleEntry(TIniFile32& ini, const std::string& wall, std::int32_t displayMode,
                        const Date& date)
{
    const std::string section = DateKey(date);
    ini.WriteString(section, "Wall", wall);
    ini.WriteInteger(section, "Tile", displayMode);
}

void StoreScheduleEntry(IFileSystem& files, const ProgramPaths& paths, const std::string& wall,
                        std::int32_t displayMode, const Date& date)
{
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    StoreScheduleEntry(ini, wall, displayMode, date);
}

void TrashSchedule(IFileSystem& files, const std::string& scheduleFile,
                   const std::function<bool()>& confirm)
{
    if (!files.FileExists(scheduleFile))
        return;
    if (confirm())
        files.RemoveFile(scheduleFile);
}

} // namespace pictoday

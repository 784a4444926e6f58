#include "schedule/Schedule.h"

#include "core/Errors.h"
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
    // Another copy of the program changing the file meanwhile would lose
    // its change, or this one: the file is read only once that copy is done.
    LockResult lock = files.LockForChange(paths.ScheduleFile);
    if (lock.busy)
        throw EFCreateError("Cannot create file " + paths.ScheduleFile);
    return TIniFile32(paths.ScheduleFile, files, std::move(lock.held));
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

void StoreScheduleEntryOnce(IFileSystem& files, const ProgramPaths& paths, const std::string& wall,
                            std::int32_t displayMode, const Date& date)
{
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    TIniFile32::DeferredSave once(ini);
    StoreScheduleEntry(ini, wall, displayMode, date);
    once.Commit();
}

void TrashSchedule(IFileSystem& files, const std::string& scheduleFile,
                   const std::function<bool()>& confirm)
{
    if (!files.FileExists(scheduleFile))
        return;
    if (!confirm())
        return;
    // A change under way in another copy would bring the file back; one that
    // holds on to the file past the wait leaves it there, as a file in use.
    const LockResult lock = files.LockForChange(scheduleFile);
    if (!lock.busy)
        files.RemoveFile(scheduleFile);
}

} // namespace pictoday

#include "schedule/Schedule.h"

#include "core/Errors.h"
#include "core/IntConv.h"
#include "schedule/IniFiles32.h"

namespace pictoday {

namespace {

// The day's entry from what ReadString gives for its Wall (kNoEntry by
// default) and its Tile ("").
std::optional<ScheduleEntry> EntryOf(std::string_view wall, std::string_view tile)
{
    if (wall == kNoEntry)
        return std::nullopt;
    return ScheduleEntry{std::string(wall), StrToIntDef(tile, 0)};
}

} // namespace

std::optional<ScheduleEntry> ReadScheduleEntry(IFileSystem& files, const std::string& scheduleFile,
                                               const Date& date)
{
    const std::string section = DateKey(date);
    const TIniFile32 ini(scheduleFile, files);
    return EntryOf(ini.ReadString(section, "Wall", kNoEntry), ini.ReadString(section, "Tile", ""));
}

std::optional<ScheduleEntry> ReadScheduleEntry(IFileSystem& files, const std::string& scheduleFile,
                                               const Date& date, FileBuffer& scratch)
{
    // Two values of one section, looked up in the bytes as they are read,
    // without an engine to hold them: the read stops at the day's lines.
    static constexpr std::string_view keys[] = {"Wall", "Tile"};
    std::optional<std::string_view> values[2];
    if (!TIniFile32::ReadSectionValues(scheduleFile, files, scratch, DateKey(date), keys, values))
        return std::nullopt;
    return EntryOf(values[0].value_or(kNoEntry), values[1].value_or(""));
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

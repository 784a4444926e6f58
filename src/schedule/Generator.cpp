#include "schedule/Generator.h"

#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

namespace pictoday {

std::string WallpaperPath(const std::string& folder, const std::string& name, char separator)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += separator;
    path += name;
    return path;
}

void GenerateSchedule(IFileSystem& files, const ProgramPaths& paths, const std::string& folder,
                      const std::vector<std::string>& names, const Date& start,
                      std::int32_t displayMode, TRandom& random, char separator)
{
    if (names.empty())
        return;
    // Whether the folder could be made is not looked at: the first save
    // reports a missing folder with the file's name.
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    GenerateSchedule(ini, folder, names, start, displayMode, random, separator);
}

void GenerateScheduleOnce(IFileSystem& files, const ProgramPaths& paths, const std::string& folder,
                          const std::vector<std::string>& names, const Date& start,
                          std::int32_t displayMode, TRandom& random, char separator)
{
    if (names.empty())
        return;
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    TIniFile32::DeferredSave once(ini);
    GenerateSchedule(ini, folder, names, start, displayMode, random, separator);
    once.Commit();
}

void GenerateSchedule(TIniFile32& ini, const std::string& folder,
                      const std::vector<std::string>& names, const Date& start,
                      std::int32_t displayMode, TRandom& random, char separator)
{
    const int count = int(names.size());
    for (int day = 0; day < kScheduleDays; ++day) {
        const std::string section = DateKey(AddDays(start, day));
        const std::string& name = names[std::size_t(random.Below(count))];
        ini.WriteString(section, "Wall", WallpaperPath(folder, name, separator));
        ini.WriteInteger(section, "Tile", displayMode);
    }
}

} // namespace pictoday

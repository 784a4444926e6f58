#include "app/StartPicture.h"

#include <utility>

#include "core/Dates.h"
#include "schedule/Paths.h"
#include "schedule/Schedule.h"

namespace pictoday {

FindExpectedWallpaper StartPicture(IFileSystem& files, IClock& clock, std::string executablePath,
                                   std::string userDataFolder, char separator)
{
    return [&files, &clock, executablePath = std::move(executablePath),
            userDataFolder = std::move(userDataFolder),
            separator]() -> std::optional<ExpectedWallpaper> {
        const ProgramPaths paths = LookUpPaths(files, executablePath, userDataFolder, separator);
        const auto entry =
            ReadScheduleEntry(files, paths.ScheduleFile, CalendarDay(clock.NowLocal()));
        if (!entry || entry->Wall.empty())
            return std::nullopt;
        // The display choice has two items: any mode past the first is "Tile".
        return ExpectedWallpaper{entry->Wall, entry->DisplayMode >= 1 ? WallpaperStyle::Tiled
                                                                      : WallpaperStyle::Centred};
    };
}

} // namespace pictoday

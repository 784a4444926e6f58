#pragma once
// What the benchmarks share: a scratch program folder and schedules of any
// length, as a user would have them after so many days of entries.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "schedule/DateKey.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "schedule/Paths.h"

namespace pictoday::bench {

using namespace std::chrono;

inline const Date kFirstDay = year{2004} / 1 / 1;
inline const std::string kFolder = "/home/someone/Pictures/Wallpapers";

// A fresh program folder with its data folder, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pictoday-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        paths.ProgramDir = folder_.string() + "/";
        paths.DataDir = paths.ProgramDir + "data/";
        paths.ScheduleFile = paths.DataDir + "shedule.dat";
        std::filesystem::create_directory(paths.DataDir);
    }
    ~Scratch() { std::filesystem::remove_all(folder_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ProgramPaths paths;

private:
    std::filesystem::path folder_;
};

inline std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("holiday picture " + std::to_string(100 + i) + ".bmp");
    return names;
}

// A schedule with an entry on each of `days` consecutive days.
inline std::string Schedule(int days)
{
    const auto names = Names();
    std::vector<std::string> lines;
    lines.reserve(std::size_t(days) * 4);
    for (int d = 0; d < days; ++d) {
        lines.emplace_back();
        lines.push_back("[" + DateKey(AddDays(kFirstDay, d)) + "]");
        lines.push_back("Wall=" +
                        WallpaperPath(kFolder, names[std::size_t(d) % names.size()], '/'));
        lines.push_back("Tile=" + std::to_string(d % 2));
    }
    return TIniFile32::JoinLines(lines);
}

} // namespace pictoday::bench

// The schedule generator's draws, with no window: the rule is the core's.
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "MemoryFileSystem.h"
#include "core/Random.h"
#include "schedule/DateKey.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "schedule/Paths.h"

using namespace pictoday;
using namespace std::chrono;

namespace {

// Fixed seed, so the outcome is fixed; the bound is the chi-square value a
// uniform draw exceeds once in a thousand runs.
TEST(Generator, DrawsAreUniformAndIndependentPerDay)
{
    MemoryFileSystem files;
    const ProgramPaths paths{"/p/", "/p/data/", "/p/data/shedule.dat"};
    const std::vector<std::string> names = {"0.bmp", "1.bmp", "2.bmp", "3.bmp", "4.bmp"};
    TRandom random;
    random.Randomize(12345);
    std::map<std::string, int> counts;
    int repeats = 0, draws = 0;
    const Date start = year{2004} / 2 / 15;
    for (int run = 0; run < 400; ++run) {
        GenerateSchedule(files, paths, "/f", names, start, 0, random, '/');
        const TIniFile32 ini(paths.ScheduleFile, files);
        std::string previous;
        for (int d = 0; d < kScheduleDays; ++d) {
            const std::string wall = ini.ReadString(DateKey(AddDays(start, d)), "Wall", "");
            ++counts[wall];
            ++draws;
            repeats += wall == previous;
            previous = wall;
        }
    }
    ASSERT_EQ(counts.size(), names.size()) << "every name is drawn, the last one included";
    const double expected = double(draws) / double(names.size());
    double chi2 = 0;
    for (const auto& [wall, n] : counts) {
        EXPECT_EQ(wall.substr(0, 3), "/f/");
        chi2 += (n - expected) * (n - expected) / expected;
    }
    EXPECT_LT(chi2, 18.47) << "df 4, p 0.001";
    // Independent draws repeat the day before about one time in five.
    EXPECT_GT(repeats, draws / 10);
    EXPECT_LT(repeats, draws * 3 / 10);

    files.files.clear();
    GenerateSchedule(files, paths, "/f", {}, start, 0, random, '/');
    EXPECT_TRUE(files.files.empty()) << "an empty list writes nothing";
}

} // namespace

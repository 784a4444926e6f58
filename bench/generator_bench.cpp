// One generation of 32 days on a ten-year schedule, beside what the disk
// alone costs for its 64 whole-file saves.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"

namespace {

using namespace pictoday;
using namespace std::chrono;

constexpr int kYears = 10;
constexpr int kDays = 3660;

// A fresh folder for the run, removed at its end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pictoday-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    ~Scratch() { std::filesystem::remove_all(folder_); }
    std::string Dir() const { return folder_.string() + "/"; }

private:
    std::filesystem::path folder_;
};

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("holiday picture " + std::to_string(100 + i) + ".bmp");
    return names;
}

const std::string kFolder = "/home/someone/Pictures/Wallpapers";
const Date kFirstDay = year{2004} / 1 / 1;

// The file a user would have after ten years of daily entries.
std::string TenYearSchedule()
{
    const auto names = Names();
    std::vector<std::string> lines;
    lines.reserve(kDays * 4);
    for (int d = 0; d < kDays; ++d) {
        lines.emplace_back();
        lines.push_back("[" + DateKey(AddDays(kFirstDay, d)) + "]");
        lines.push_back("Wall=" + WallpaperPath(kFolder, names[std::size_t(d) % names.size()], '/'));
        lines.push_back("Tile=" + std::to_string(d % 2));
    }
    return TIniFile32::JoinLines(lines);
}

ProgramPaths PathsIn(const Scratch& scratch)
{
    ProgramPaths paths;
    paths.ProgramDir = scratch.Dir();
    paths.DataDir = paths.ProgramDir + "data/";
    paths.ScheduleFile = paths.DataDir + "shedule.dat";
    std::filesystem::create_directory(paths.DataDir);
    return paths;
}

// The whole generation as the Create button runs it, on the real disk.
void BM_Generate32DaysOnDisk(benchmark::State& state)
{
    static_assert(kYears * 366 == kDays);
    Scratch scratch;
    const ProgramPaths paths = PathsIn(scratch);
    const std::string content = TenYearSchedule();
    IFileSystem& files = SystemFileSystem();
    files.WriteWholeFile(paths.ScheduleFile, content);
    const auto names = Names();
    TRandom random;
    random.Randomize(20040215);
    for (auto _ : state)
        GenerateSchedule(files, paths, kFolder, names, year{2009} / 6 / 15, 1, random, '/');
    state.counters["file_bytes"] = double(content.size());
    state.counters["saves"] = benchmark::Counter(double(2 * kScheduleDays) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

// The floor: 64 atomic rewrites of the same bytes, nothing else.
void BM_Rewrite64TimesOnDisk(benchmark::State& state)
{
    Scratch scratch;
    const ProgramPaths paths = PathsIn(scratch);
    const std::string content = TenYearSchedule();
    IFileSystem& files = SystemFileSystem();
    files.WriteWholeFile(paths.ScheduleFile, content);
    for (auto _ : state)
        for (int i = 0; i < 2 * kScheduleDays; ++i)
            if (!files.WriteWholeFile(paths.ScheduleFile, content))
                state.SkipWithError("write failed");
    state.counters["file_bytes"] = double(content.size());
}

// What the engine itself costs: the same generation with saves kept in memory.
class MemoryFileSystem final : public IFileSystem {
public:
    std::map<std::string, std::string> files;
    bool FileExists(const std::string& p) override { return files.count(p) != 0; }
    bool DirectoryExists(const std::string&) override { return true; }
    bool CreateDir(const std::string&) override { return true; }
    bool CanCreateIn(const std::string&) override { return true; }
    std::optional<std::string> ReadWholeFile(const std::string& p) override
    {
        const auto it = files.find(p);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool WriteWholeFile(const std::string& p, std::string_view d) override
    {
        files[p].assign(d);
        return true;
    }
    bool RemoveFile(const std::string& p) override { return files.erase(p) != 0; }
};

void BM_Generate32DaysInMemory(benchmark::State& state)
{
    MemoryFileSystem files;
    const ProgramPaths paths{"/p/", "/p/data/", "/p/data/shedule.dat"};
    files.files[paths.ScheduleFile] = TenYearSchedule();
    const auto names = Names();
    TRandom random;
    random.Randomize(20040215);
    for (auto _ : state)
        GenerateSchedule(files, paths, kFolder, names, year{2009} / 6 / 15, 1, random, '/');
}

BENCHMARK(BM_Generate32DaysOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rewrite64TimesOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Generate32DaysInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

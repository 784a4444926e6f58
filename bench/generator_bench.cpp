// One generation of 32 days on a ten-year schedule, beside what the disk
// alone costs for its 64 whole-file saves.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "MemoryFileSystem.h"
#include "BenchFiles.h"
#include "platform/FileSystem.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"

namespace {

using namespace pictoday;
using namespace std::chrono;

constexpr int kYears = 10;
constexpr int kDays = 3660;

using namespace pictoday::bench;

// The whole generation as the Create button runs it, on the real disk.
void BM_Generate32DaysOnDisk(benchmark::State& state)
{
    static_assert(kYears * 366 == kDays);
    Scratch scratch;
    const ProgramPaths& paths = scratch.paths;
    const std::string content = Schedule(kDays);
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
    const ProgramPaths& paths = scratch.paths;
    const std::string content = Schedule(kDays);
    IFileSystem& files = SystemFileSystem();
    files.WriteWholeFile(paths.ScheduleFile, content);
    for (auto _ : state)
        for (int i = 0; i < 2 * kScheduleDays; ++i)
            if (!files.WriteWholeFile(paths.ScheduleFile, content))
                state.SkipWithError("write failed");
    state.counters["file_bytes"] = double(content.size());
}

// What the engine itself costs: the same generation with saves kept in memory.
void BM_Generate32DaysInMemory(benchmark::State& state)
{
    MemoryFileSystem files;
    const ProgramPaths paths{"/p/", "/p/data/", "/p/data/shedule.dat"};
    files.files[paths.ScheduleFile] = Schedule(kDays);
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

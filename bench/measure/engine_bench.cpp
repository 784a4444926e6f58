// The schedule engine on real disk, each operation beside what its file I/O
// alone costs: reading the file, and as many atomic rewrites of the same
// bytes as the operation saves. Schedules of one month up to 100 years.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../BenchFiles.h"
#include "platform/FileSystem.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

namespace {

using namespace pictoday;
using namespace std::chrono;

using namespace pictoday::bench;

// The day in the middle: a lookup scans half the file.
Date Middle(int days) { return AddDays(kFirstDay, days / 2); }

// A schedule of the benchmark's size in a scratch folder of its own.
struct ScheduleOnDisk {
    explicit ScheduleOnDisk(int days) : content(Schedule(days))
    {
        files.WriteWholeFile(File(), content);
    }
    const std::string& File() const { return scratch.paths.ScheduleFile; }

    Scratch scratch;
    IFileSystem& files = SystemFileSystem();
    const std::string content;
};

void Counters(benchmark::State& state, const std::string& content)
{
    state.counters["file_kB"] = double(content.size()) / 1024.0;
}

// What an operation that reads the file and saves it `saves` times costs in
// file I/O alone: the same bytes, rewritten atomically.
void IoFloor(benchmark::State& state, int saves)
{
    ScheduleOnDisk disk(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(disk.files.ReadWholeFile(disk.File()));
        for (int save = 0; save < saves; ++save)
            disk.files.WriteWholeFile(disk.File(), disk.content);
    }
    Counters(state, disk.content);
}

void BM_ReadDay(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadScheduleEntry(disk.files, disk.File(), Middle(days)));
    Counters(state, disk.content);
}

void BM_ReadDay_Floor(benchmark::State& state) { IoFloor(state, 0); }

// One Update: Wall then Tile of an existing day, two whole-file saves.
void BM_StoreDay(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    int turn = 0;
    for (auto _ : state)
        StoreScheduleEntry(disk.files, disk.scratch.paths, WallpaperPath(kFolder, "sea.bmp", '/'),
                           ++turn % 2, Middle(days));
    Counters(state, disk.content);
}

void BM_StoreDay_Floor(benchmark::State& state) { IoFloor(state, 2); }

// A 32-day generation over days the schedule already holds (the month
// schedule gains one day on the first run), 64 whole-file saves.
void BM_Generate32(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    const auto names = Names();
    const Date start = days > kScheduleDays ? AddDays(Middle(days), -kScheduleDays / 2) : kFirstDay;
    TRandom random;
    random.Randomize(20040215);
    for (auto _ : state)
        GenerateSchedule(disk.files, disk.scratch.paths, kFolder, names, start, 0, random, '/');
    Counters(state, disk.content);
}

void BM_Generate32_Floor(benchmark::State& state) { IoFloor(state, 2 * kScheduleDays); }

// Days in a schedule of one month, one year, 10 and 100 years.
void Spans(benchmark::internal::Benchmark* b)
{
    b->ArgName("days")->Arg(31)->Arg(366)->Arg(3653)->Arg(36525)->UseRealTime();
}

} // namespace

BENCHMARK(BM_ReadDay)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDay_Floor)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreDay)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreDay_Floor)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generate32)->Apply(Spans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate32_Floor)->Apply(Spans)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

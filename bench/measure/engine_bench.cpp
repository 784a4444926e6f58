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

void Counters(benchmark::State& state, const std::string& content)
{
    state.counters["file_kB"] = double(content.size()) / 1024.0;
}

void BM_ReadDay(benchmark::State& state)
{
    const int days = int(state.range(0));
    Scratch scratch;
    IFileSystem& files = SystemFileSystem();
    const std::string content = Schedule(days);
    files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadScheduleEntry(files, scratch.paths.ScheduleFile, Middle(days)));
    Counters(state, content);
}

void BM_ReadDay_Floor(benchmark::State& state)
{
    Scratch scratch;
    IFileSystem& files = SystemFileSystem();
    const std::string content = Schedule(int(state.range(0)));
    files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.ReadWholeFile(scratch.paths.ScheduleFile));
    Counters(state, content);
}

// One Update: Wall then Tile of an existing day, two whole-file saves.
void BM_StoreDay(benchmark::State& state)
{
    const int days = int(state.range(0));
    Scratch scratch;
    IFileSystem& files = SystemFileSystem();
    const std::string content = Schedule(days);
    files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    int turn = 0;
    for (auto _ : state)
        StoreScheduleEntry(files, scratch.paths, WallpaperPath(kFolder, "sea.bmp", '/'), ++turn % 2,
                           Middle(days));
    Counters(state, content);
}

void BM_StoreDay_Floor(benchmark::State& state)
{
    Scratch scratch;
    IFileSystem& files = SystemFileSystem();
    const std::string content = Schedule(int(state.range(0)));
    files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.ReadWholeFile(scratch.paths.ScheduleFile));
        for (int save = 0; save < 2; ++save)
            files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    }
    Counters(state, content);
}

// A 32-day generation over days the schedule already holds (the month
// schedule gains one day on the first run), 64 whole-file saves.
void BM_Generate32(benchmark::State& state)
{
    const int days = int(state.range(0));
    Scratch scratch;
    IFileSystem& files = SystemFileSystem();
    const std::string content = Schedule(days);
    files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    const auto names = Names();
    const Date start = days > kScheduleDays ? AddDays(Middle(days), -kScheduleDays / 2) : kFirstDay;
    TRandom random;
    random.Randomize(20040215);
    for (auto _ : state)
        GenerateSchedule(files, scratch.paths, kFolder, names, start, 0, random, '/');
    Counters(state, content);
}

void BM_Generate32_Floor(benchmark::State& state)
{
    Scratch scratch;
    IFileSystem& files = SystemFileSystem();
    const std::string content = Schedule(int(state.range(0)));
    files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.ReadWholeFile(scratch.paths.ScheduleFile));
        for (int save = 0; save < 2 * kScheduleDays; ++save)
            files.WriteWholeFile(scratch.paths.ScheduleFile, content);
    }
    Counters(state, content);
}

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

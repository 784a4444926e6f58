// The schedule engine on real disk, each operation as the program runs it,
// beside the least any program must do for it: one open + fstat + read() of
// the file into a reused buffer for a read; that and one atomic replace of
// the file (temporary file, fsync, rename, folder fsync) for an Update or a
// Create. The floors are plain system calls, not the program's own paths.
// Schedules of one month up to 1,000,000 days.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
Date Middle(int days)
{
    return AddDays(kFirstDay, days / 2);
}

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

// open + fstat + read() of the whole file into a buffer kept across runs.
void FloorRead(const std::string& path, std::vector<char>& buffer)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    fstat(fd, &st);
    if (buffer.size() < std::size_t(st.st_size) + 1)
        buffer.resize(std::size_t(st.st_size) + 1);
    benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
    close(fd);
    benchmark::ClobberMemory();
}

// One durable replace of the file by the same bytes.
void FloorReplace(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".floor";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    fsync(fd);
    close(fd);
    rename(temporary.c_str(), path.c_str());
    const std::string folder = path.substr(0, path.rfind('/'));
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
}

// A read, or a read and one replace: what any program must pay.
void IoFloor(benchmark::State& state, bool replace)
{
    ScheduleOnDisk disk(int(state.range(0)));
    std::vector<char> buffer;
    for (auto _ : state) {
        FloorRead(disk.File(), buffer);
        if (replace)
            FloorReplace(disk.File(), disk.content);
    }
    Counters(state, disk.content);
}

// As the day view reads, into the buffer it keeps. The day is known before
// the read, as the view's is.
void BM_ReadDay(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    FileBuffer scratch;
    const Date day = Middle(days);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadScheduleEntry(disk.files, disk.File(), day, scratch));
    Counters(state, disk.content);
}

// A day the file does not hold, as every day past the schedule's last: the
// whole file is read and searched.
void BM_ReadNoDay(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    FileBuffer scratch;
    const Date day = AddDays(kFirstDay, days + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadScheduleEntry(disk.files, disk.File(), day, scratch));
    Counters(state, disk.content);
}

// The read as it was: an engine that reads into a fresh string of its own.
void BM_ReadDayFresh(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    const Date day = Middle(days);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadScheduleEntry(disk.files, disk.File(), day));
    Counters(state, disk.content);
}

void BM_ReadDay_Floor(benchmark::State& state)
{
    IoFloor(state, false);
}

// One Update as the button runs it: Wall then Tile of an existing day, one save.
void BM_StoreDay(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    int turn = 0;
    for (auto _ : state) {
        TIniFile32 ini = OpenScheduleForWriting(disk.files, disk.scratch.paths);
        TIniFile32::DeferredSave once(ini);
        StoreScheduleEntry(ini, WallpaperPath(kFolder, "sea.bmp", '/'), ++turn % 2, Middle(days));
        once.Commit();
    }
    Counters(state, disk.content);
}

void BM_StoreDay_Floor(benchmark::State& state)
{
    IoFloor(state, true);
}

// The Update as it was: each of the two writes saves.
void BM_StoreDayWriteByWrite(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    int turn = 0;
    for (auto _ : state)
        StoreScheduleEntry(disk.files, disk.scratch.paths, WallpaperPath(kFolder, "sea.bmp", '/'),
                           ++turn % 2, Middle(days));
    Counters(state, disk.content);
}

// A Create as the button runs it, over days the schedule already holds (the
// month schedule gains one day on the first run): 64 writes, one save.
void BM_Generate32(benchmark::State& state)
{
    const int days = int(state.range(0));
    ScheduleOnDisk disk(days);
    const auto names = Names();
    const Date start = days > kScheduleDays ? AddDays(Middle(days), -kScheduleDays / 2) : kFirstDay;
    TRandom random;
    random.Randomize(20040215);
    for (auto _ : state) {
        TIniFile32 ini = OpenScheduleForWriting(disk.files, disk.scratch.paths);
        TIniFile32::DeferredSave once(ini);
        GenerateSchedule(ini, kFolder, names, start, 0, random, '/');
        once.Commit();
    }
    Counters(state, disk.content);
}

void BM_Generate32_Floor(benchmark::State& state)
{
    IoFloor(state, true);
}

// The Create as it was: 64 saves.
void BM_Generate32WriteByWrite(benchmark::State& state)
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

// Days in a schedule of one month, one year, 10 and 100 years, 100,000 days
// (8.6 MB), 1,000 years and a million days.
void Spans(benchmark::internal::Benchmark* b)
{
    b->ArgName("days")->Arg(32)->Arg(366)->Arg(3653)->Arg(36525)->Arg(100000)->Arg(365250);
    b->Arg(1000000);
    b->UseRealTime();
}

// The write-by-write runs save the whole file 2 or 64 times: up to 100 years.
void SmallSpans(benchmark::internal::Benchmark* b)
{
    b->ArgName("days")->Arg(32)->Arg(366)->Arg(3653)->Arg(36525)->UseRealTime();
}

} // namespace

BENCHMARK(BM_ReadDay)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadNoDay)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDayFresh)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDay_Floor)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreDay)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreDayWriteByWrite)->Apply(SmallSpans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreDay_Floor)->Apply(Spans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generate32)->Apply(Spans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate32WriteByWrite)->Apply(SmallSpans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate32_Floor)->Apply(Spans)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

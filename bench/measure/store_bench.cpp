// The user store's work at a start and at a close, on stores of hostile
// shapes, each beside its floor measured in the same round: one read of
// the file (open, fstat, read, close) for the start, one atomic save of the
// same bytes for the close. Rounds run the operations in a fresh random
// order; ratios are paired within a round. Runs in tests/sandbox.
//
//   bench_store [ROUNDS]          default 31
//   bench_store --write DIR       only writes the stores into DIR, for
//                                 the start-up to the window (store_startup.sh)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/linux/posix_files.h"
#include "settings/Registry.h"
#include "settings/Settings.h"

using namespace pictoday;

namespace {

const std::string kSettings = "[HKEY_CURRENT_USER\\Software\\Tarvenn\\Pictoday\\Setup]\n"
                              "\"top\"=dword:00000081\n\"left\"=dword:00000146\n"
                              "\"Run\"=dword:00000001\n\"Ledit\"=\"/pics/a.bmp\"\n"
                              "\"Ldir\"=\"/pics/\"\n\n"
                              "[HKEY_CURRENT_USER\\Control Panel]\n\n"
                              "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                              "\"TileWallpaper\"=\"-1\"\n";

// Many keys, the program's own last, so that a scan would pass them all.
std::string ManyKeys(int keys)
{
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Bulk]\n";
    char line[96];
    for (int i = 0; i < keys; ++i) {
        std::snprintf(line, sizeof line,
                      "\n[HKEY_CURRENT_USER\\Software\\Bulk\\K%06d]\n\"v\"=dword:%08x\n", i, i);
        text += line;
    }
    return text +
           "\n[HKEY_CURRENT_USER\\Software\\Tarvenn]\n\n"
           "[HKEY_CURRENT_USER\\Software\\Tarvenn\\Pictoday]\n\n" +
           kSettings;
}

// One header of many parts, then the program's own keys.
std::string LongHeader(int parts)
{
    std::string header = "[HKEY_CURRENT_USER";
    for (int i = 0; i < parts; ++i)
        header += "\\a";
    return "REGEDIT4\n\n" + header +
           "]\n\"v\"=dword:00000001\n\n"
           "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Tarvenn]\n\n"
           "[HKEY_CURRENT_USER\\Software\\Tarvenn\\Pictoday]\n\n" +
           kSettings;
}

// The program's own settings with a file name of `bytes` bytes, far longer
// than any path.
std::string LongFileName(std::size_t bytes)
{
    std::string settings = kSettings;
    const std::string name = "\"/pics/a.bmp\"";
    settings.replace(settings.find(name), name.size(), "\"/" + std::string(bytes - 1, 'a') + "\"");
    return "REGEDIT4\n\n" + settings;
}

std::string StoreFile()
{
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/pictoday/HKEY_CURRENT_USER.reg";
}

void Install(const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(StoreFile()).parent_path());
    if (!posix::ReplaceFile(StoreFile(), text, 0600))
        std::abort();
}

// What a start asks of the store: the main window's four reads, the
// selection window's folder, and Apply's TileWallpaper, unchanged as on
// every start after the first (-1: today has no entry).
void StartReads()
{
    IRegistryStore& store = SystemRegistryStore();
    {
        TRegistry reg(store);
        reg.OpenKey(SettingsKey, false);
        for (const char* name : {"top", "left", "Run"})
            if (reg.ValueExists(name))
                reg.ReadInteger(name);
        if (reg.ValueExists("Ledit"))
            reg.ReadString("Ledit");
    }
    {
        TRegistry reg(store);
        reg.OpenKey(SettingsKey, false);
        if (reg.ValueExists("Ldir"))
            reg.ReadString("Ldir");
    }
    TRegistry reg(store);
    reg.OpenKey("\\Control Panel\\Desktop", true);
    reg.WriteString("TileWallpaper", "-1");
}

void ReadOnce()
{
    static std::string buffer;
    const int fd = open(StoreFile().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    fstat(fd, &st);
    buffer.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    close(fd);
}

// The five settings at close, top changed so that it saves.
void Close()
{
    WriteClosingSettings(SystemRegistryStore(),
                         {std::int32_t(getpid()), 326, true, "/pics/a.bmp", std::string("/pics/")});
}

void SaveOnce()
{
    static const std::string bytes = ManyKeys(100000);
    posix::ReplaceFile(StoreFile(), bytes, 0600);
}

struct Operation {
    const char* storeName;
    std::string store;
    const char* what;
    const char* floorName;
    std::function<void()> run;
    std::function<void()> floor;
    std::vector<double> ms, floorMs, ratio;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const std::string many = ManyKeys(100000);
    const std::string header = LongHeader(30000);
    if (argc > 2 && std::string(argv[1]) == "--write") {
        const std::string dir = argv[2];
        return posix::ReplaceFile(dir + "/many_keys.reg", many, 0600) &&
                       posix::ReplaceFile(dir + "/long_header.reg", header, 0600) &&
                       posix::ReplaceFile(dir + "/long_file_name.reg", LongFileName(50 << 20),
                                          0600) &&
                       posix::ReplaceFile(dir + "/plain.reg", "REGEDIT4\n\n" + kSettings, 0600)
                   ? 0
                   : 1;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
    std::vector<Operation> ops;
    ops.push_back({"100,000 keys", many, "start", "one read", StartReads, ReadOnce, {}, {}, {}});
    ops.push_back({"100,000 keys", many, "close", "one atomic save", Close, SaveOnce, {}, {}, {}});
    ops.push_back({"one header of 30,000 parts",
                   header,
                   "start",
                   "one read",
                   StartReads,
                   ReadOnce,
                   {},
                   {},
                   {}});

    using Clock = std::chrono::steady_clock;
    // Each sample in a new process, as each start is: nothing parsed before.
    const auto time = [](const std::function<void()>& f) {
        int out[2];
        if (pipe(out) != 0)
            std::abort();
        const pid_t pid = fork();
        if (pid == 0) {
            const auto t0 = Clock::now();
            f();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            _exit(write(out[1], &ms, sizeof ms) == sizeof ms ? 0 : 1);
        }
        close(out[1]);
        double ms = -1;
        if (read(out[0], &ms, sizeof ms) != sizeof ms)
            std::abort();
        close(out[0]);
        waitpid(pid, nullptr, 0);
        return ms;
    };
    std::mt19937 random(std::random_device{}());
    std::vector<int> order;
    for (std::size_t i = 0; i < ops.size() * 2; ++i)
        order.push_back(int(i));
    for (int r = 0; r < rounds; ++r) {
        std::shuffle(order.begin(), order.end(), random);
        std::vector<double> ms(ops.size()), floorMs(ops.size());
        for (int slot : order) {
            Operation& op = ops[std::size_t(slot / 2)];
            Install(op.store);
            (slot % 2 ? floorMs : ms)[std::size_t(slot / 2)] = time(slot % 2 ? op.floor : op.run);
        }
        for (std::size_t i = 0; i < ops.size(); ++i) {
            ops[i].ms.push_back(ms[i]);
            ops[i].floorMs.push_back(floorMs[i]);
            ops[i].ratio.push_back(ms[i] / floorMs[i]);
        }
    }
    std::printf("| store | work | time, median [min-max] | floor | / floor, median [min-max] |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Operation& op : ops)
        std::printf(
            "| %s (%zu KB) | %s | %.2f ms [%.2f-%.2f] | %.2f ms (%s) | %.2f [%.2f-%.2f] |\n",
            op.storeName, op.store.size() / 1024, op.what, Median(op.ms),
            *std::min_element(op.ms.begin(), op.ms.end()),
            *std::max_element(op.ms.begin(), op.ms.end()), Median(op.floorMs), op.floorName,
            Median(op.ratio), *std::min_element(op.ratio.begin(), op.ratio.end()),
            *std::max_element(op.ratio.begin(), op.ratio.end()));
    char load[64] = "?\n";
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(load, sizeof load, f))
            load[0] = 0;
        std::fclose(f);
    }
    std::printf("\n%d rounds, order shuffled each round; load average %s", rounds, load);
    return 0;
}

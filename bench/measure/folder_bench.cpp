// The selection window changing to a folder of many bitmaps, beside two
// floors run in the same process on the same folder: a plain readdir with a
// case-blind sort of the matching names, and Qt's own QDir::entryList with
// the same filter and order. One round runs the three in a shuffled order;
// each round's ratios are taken within the round.
//
//   folder_bench [ROUNDS [FILES]]   (21 rounds of 50,000 files by default)
//
// Run it inside tests/sandbox: it builds its folders under TMPDIR and reads
// and writes settings only through the sandbox's XDG folders.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "app/QtScreenCursor.h"
#include "app/MainUnit.h"
#include "platform/Clock.h"
#include "platform/DesktopWallpaper.h"
#include "platform/FileChooser.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "selection/FolderControls.h"
#include "selection/SelUnit.h"

namespace {

using namespace pictoday;
using Clock = std::chrono::steady_clock;

struct QuietBox final : IMessageBox {
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
};
struct NoChooser final : IFileChooser {
    std::optional<std::string> Execute(const OpenDialogOptions&) override { return std::nullopt; }
};
// The desktop is never touched.
struct NoDesktop final : IDesktopWallpaper {
    bool SetDesktopWallpaper(const char*) override { return false; }
};

// Names as a camera, a download folder and a hand-named collection give
// them, in mixed case, some not ASCII, created in no particular order.
std::vector<std::string> BitmapNames(int count)
{
    static const char* const kStems[] = {
        "IMG_", "img_", "Holiday ", "sea-", "Mountain_", "\xc3\xa9t\xc3\xa9 ", "Zebra", "city "};
    static const char* const kEnds[] = {".bmp", ".BMP", ".Bmp"};
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        names.push_back(kStems[i % 8] + std::to_string(100000 + (i * 7919) % 1000003) +
                        kEnds[i % 3]);
    std::shuffle(names.begin(), names.end(), std::mt19937(20040229));
    return names;
}

bool IsBitmap(const char* name)
{
    const std::size_t n = std::strlen(name);
    return name[0] != '.' && n >= 4 && strcasecmp(name + n - 4, ".bmp") == 0;
}

// The floor: what any program must do to show the folder's bitmaps in order.
std::size_t ReaddirAndSort(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir))
        if (entry->d_type == DT_REG && IsBitmap(entry->d_name))
            names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names.size();
}

std::size_t QtEntryList(const std::string& folder)
{
    return std::size_t(
        QDir(QString::fromStdString(folder))
            .entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name | QDir::IgnoreCase)
            .size());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Report(const char* what, const std::vector<double>& v, const char* unit)
{
    std::printf("| %s | %.2f %s | %.2f-%.2f |\n", what, Median(v), unit,
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    const int files = argc > 2 ? std::atoi(argv[2]) : 50000;
    QApplication app(argc, argv);

    std::string pattern =
        (std::filesystem::temp_directory_path() / "pictoday-folder-bench-XXXXXX").string();
    const std::string root = mkdtemp(pattern.data());
    const std::string big = root + "/bitmaps", small = root + "/empty";
    std::filesystem::create_directory(big);
    std::filesystem::create_directory(small);
    for (const std::string& name : BitmapNames(files))
        std::ofstream(big + "/" + name);

    QuietBox box;
    NoChooser chooser;
    NoDesktop desktop;
    QtScreenCursor screen;
    TRandom random;
    TMainForm main({SystemFileSystem(), SystemClock(), random, box, chooser, screen,
                    SystemRegistryStore(), desktop, "Pictoday", root + "/pictoday", root, '/'});
    TSelectionForm form(
        main, {SystemFileSystem(), random, box, screen, SystemRegistryStore(), "Pictoday"});

    form.OpenForPicking();
    QApplication::processEvents();

    struct Candidate {
        const char* name;
        std::vector<double> ms;
    };
    Candidate pictoday{"pictoday folder change", {}}, floor{"readdir + sort", {}},
        qt{"QDir::entryList", {}};
    std::vector<double> toFloor, toQt;
    std::mt19937 shuffle(std::random_device{}());
    for (int round = -1; round < rounds; ++round) { // round -1 warms the caches
        int order[] = {0, 1, 2};
        std::shuffle(std::begin(order), std::end(order), shuffle);
        double t[3] = {};
        for (const int which : order) {
            std::size_t listed = 0;
            if (which == 0) {
                form.DirectoryListBox1->SetDirectory(small);
                QApplication::processEvents();
            }
            const auto start = Clock::now();
            if (which == 0) {
                // Until the window has laid out and painted the new lists.
                form.DirectoryListBox1->SetDirectory(big);
                QApplication::processEvents();
                listed = std::size_t(form.ListBox1->count());
            } else if (which == 1) {
                listed = ReaddirAndSort(big);
            } else {
                listed = QtEntryList(big);
            }
            t[which] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (listed != std::size_t(files)) {
                std::fprintf(stderr, "folder_bench: %zu listed, %d expected\n", listed, files);
                return 1;
            }
        }
        if (round < 0)
            continue;
        pictoday.ms.push_back(t[0]);
        floor.ms.push_back(t[1]);
        qt.ms.push_back(t[2]);
        toFloor.push_back(t[0] / t[1]);
        toQt.push_back(t[0] / t[2]);
    }
    std::filesystem::remove_all(root);

    std::printf("%d files, %d rounds (shuffled, one warm-up round dropped), load average %s\n\n",
                files, rounds, LoadAverage().c_str());
    std::printf("| | median | min-max |\n|---|---|---|\n");
    for (const Candidate* c : {&pictoday, &floor, &qt})
        Report(c->name, c->ms, "ms");
    Report("pictoday / readdir + sort", toFloor, "x");
    Report("pictoday / QDir::entryList", toQt, "x");
    return 0;
}

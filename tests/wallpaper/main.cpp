#include <QCoreApplication>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>

#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_apply.h"

// `wallpaper_tests --apply BACKEND PATH|@FILE|- centred|tiled [PEAK_FILE]`
// applies once and exits 0 (applied) or 1 (not), so a test can run a back
// end under an environment of its own, GSettings' being fixed at a process's
// first use. It waits as long as the apply does: for the desktop's answer,
// and for a desktop that is not ready yet. @FILE gives the path as the bytes
// of that file, for a path that is not UTF-8 (arguments pass through
// QString). PEAK_FILE receives the process's peak resident memory ("VmHWM:"
// of /proc/self/status), which, unlike the rusage of a spawned child, counts
// nothing of the parent's.
int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--apply") == 0) {
        QCoreApplication app(argc, argv);
        pictoday::ForceWallpaperBackEnd(argv[2]);
        std::optional<std::string> path;
        if (argv[3][0] == '@') {
            std::ifstream file(argv[3] + 1, std::ios::binary);
            path.emplace(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } else if (std::strcmp(argv[3], "-") != 0) {
            path = argv[3];
        }
        const auto style = std::strcmp(argv[4], "tiled") == 0 ? pictoday::WallpaperStyle::Tiled
                                                              : pictoday::WallpaperStyle::Centred;
        using pictoday::WallpaperApplyState;
        const bool taken = pictoday::ApplyDesktopWallpaper(path, style);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [] {
            if (pictoday::CurrentWallpaperApply() != WallpaperApplyState::Pending)
                QCoreApplication::quit();
        });
        tick.start(50);
        if (pictoday::CurrentWallpaperApply() == WallpaperApplyState::Pending)
            app.exec();
        const bool applied =
            taken && pictoday::CurrentWallpaperApply() == WallpaperApplyState::Applied;
        if (argc == 6) {
            std::ifstream status("/proc/self/status");
            std::ofstream peak(argv[5]);
            for (std::string line; std::getline(status, line);)
                if (line.rfind("VmHWM:", 0) == 0)
                    peak << line << "\n";
        }
        return applied ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

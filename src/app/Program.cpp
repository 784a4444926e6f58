#include "app/Program.h"

#include <QTabWidget>
#include <cstdio>

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/MainUnit.h"
#include "app/Pictures.h"
#include "info/InfoUnit.h"
#include "platform/DayChange.h"
#include "platform/DesktopWallpaper.h"
#include "platform/Display.h"
#include "platform/FontWarmUp.h"
#include "platform/RegistryStore.h"
#include "platform/ShellOpen.h"
#include "platform/System.h"
#include "selection/SelUnit.h"

namespace pictoday {

void ConnectWindows(TMainForm& main, TSelectionForm* selection, TInfoForm* info)
{
    main.Peers = {};
    if (selection) {
        main.Peers.OpenForPicking = [selection] { selection->OpenForPicking(); };
        main.Peers.OpenForSchedule = [selection] { selection->OpenForSchedule(); };
        main.Peers.SelectionFolder = [selection] { return selection->Directory(); };
    }
    if (info) {
        main.Peers.ShowAbout = [info] {
            info->PageControl1->setCurrentIndex(0);
            info->exec();
        };
    }
}

int RunPictoday(int argc, char** argv)
{
    // Without a window system the toolkit would abort with a trace.
    if (const std::string problem = DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }

    const FontWarmUp fonts;
    QtMessageBox messages;
    QtScreenCursor screen;
    QtFileChooser chooser;
    TRandom random;
    TApplication app(argc, argv, messages, screen);
    app.SetTitle("Pictoday");
    app.setWindowIcon(ProgramIcon());

    const std::unique_ptr<IDayChange> dayChange = MakeSystemDayChange();
    const std::unique_ptr<IDesktopWallpaper> wallpaper =
        MakeSystemDesktopWallpaper(SystemRegistryStore());
    MainServices services{SystemFileSystem(),
                          SystemClock(),
                          random,
                          messages,
                          chooser,
                          screen,
                          SystemRegistryStore(),
                          *wallpaper,
                          app.Title(),
                          ExecutablePath(),
                          UserDataFolder(),
                          PathSeparator()};
    services.DayChange = dayChange.get();
    services.Shell = &SystemShellOpen();
    TMainForm MainForm(services);
    TSelectionForm SelectionForm(MainForm, {SystemFileSystem(), random, messages, screen,
                                            SystemRegistryStore(), app.Title()});
    TInfoForm InfoForm(SystemShellOpen(), &MainForm, ProgramIcon());
    ConnectWindows(MainForm, &SelectionForm, &InfoForm);

    MainForm.show();
    return app.exec();
}

} // namespace pictoday

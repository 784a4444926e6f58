#include "app/Program.h"

#include <QTabWidget>
#include <cstdio>
#include <optional>

#include "app/Application.h"
#include "app/MainUnit.h"
#include "app/ProgramIcon.h"
#include "app/QtFileChooser.h"
#include "app/QtMessageBox.h"
#include "app/QtScreenCursor.h"
#include "app/StartPicture.h"
#include "info/InfoUnit.h"
#include "platform/DayChange.h"
#include "platform/DesktopWallpaper.h"
#include "platform/Display.h"
#include "platform/Folders.h"
#include "platform/FontWarmUp.h"
#include "platform/RegistryStore.h"
#include "platform/ShellOpen.h"
#include "platform/System.h"
#include "selection/SelUnit.h"

namespace pictoday {

struct TSecondaryWindows::Parts {
    TMainForm& Main;
    SelectionServices Services;
    SelectionStart Start;
    IShellOpen& Shell;
    QIcon Icon;
    std::unique_ptr<TSelectionForm> Selection;
    // A child of the main window, so it goes first.
    std::unique_ptr<TInfoForm> Info;
};

TSecondaryWindows::TSecondaryWindows(TMainForm& main, const SelectionServices& selection,
                                     IShellOpen& shell, const QIcon& icon)
    : parts_(new Parts{main, selection, ReadSelectionStart(selection.Registry), shell, icon,
                       nullptr, nullptr})
{
}

TSecondaryWindows::~TSecondaryWindows() = default;

TSelectionForm& TSecondaryWindows::Selection()
{
    if (!parts_->Selection)
        parts_->Selection =
            std::make_unique<TSelectionForm>(parts_->Main, parts_->Services, parts_->Start);
    return *parts_->Selection;
}

TInfoForm& TSecondaryWindows::Info()
{
    if (!parts_->Info)
        parts_->Info = std::make_unique<TInfoForm>(parts_->Shell, &parts_->Main, parts_->Icon);
    return *parts_->Info;
}

bool TSecondaryWindows::HasSelection() const
{
    return parts_->Selection != nullptr;
}

bool TSecondaryWindows::HasInfo() const
{
    return parts_->Info != nullptr;
}

std::string TSecondaryWindows::SelectionFolder() const
{
    return parts_->Selection ? parts_->Selection->Directory() : parts_->Start.Folder;
}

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

void ConnectWindows(TMainForm& main, TSecondaryWindows& windows)
{
    main.Peers = {};
    main.Peers.OpenForPicking = [&windows] { windows.Selection().OpenForPicking(); };
    main.Peers.OpenForSchedule = [&windows] { windows.Selection().OpenForSchedule(); };
    main.Peers.SelectionFolder = [&windows] { return windows.SelectionFolder(); };
    main.Peers.ShowAbout = [&windows] {
        TInfoForm& info = windows.Info();
        info.PageControl1->setCurrentIndex(0);
        info.exec();
    };
}

int RunPictoday(int argc, char** argv)
{
    // Without a window system the toolkit would abort with a trace.
    if (const std::string problem = DisplayProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }

    // Before the font thread starts: the font list it makes lives as long as
    // the program, and on a heap of that thread's own it would keep pages
    // mostly empty, which the program holds all the while it waits in the tray.
    UseOneHeapForEveryThread();
    // Today's picture is read and made ready for the desktop while the
    // toolkit starts and the windows are built; the start-up's Apply, which
    // still decides what is shown, then finds it ready.
    const std::unique_ptr<IDesktopWallpaper> wallpaper =
        MakeSystemDesktopWallpaper(SystemRegistryStore());
    wallpaper->Expect(StartPicture(SystemFileSystem(), SystemClock(), ExecutablePath(),
                                   UserDataFolder(), SystemFolderStyle().Separator));
    const FontWarmUp fonts;
    QtMessageBox messages;
    QtScreenCursor screen;
    QtFileChooser chooser;
    TRandom random;
    // A display no platform plugin can open ends the program as one without a display.
    std::optional<WindowSystemStart> windowSystem(std::in_place);
    TApplication app(argc, argv, messages, screen);
    windowSystem.reset();
    app.SetTitle("Pictoday");
    app.setWindowIcon(ProgramIcon());

    const std::unique_ptr<IDayChange> dayChange = MakeSystemDayChange();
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
                          SystemFolderStyle().Separator};
    services.DayChange = dayChange.get();
    services.Shell = &SystemShellOpen();
    TMainForm MainForm(services);
    // A start-up that ended early applied nothing: nor is the picture made ready shown.
    wallpaper->DropExpected();
    // The selection window's start-up (its folder from Ldir) runs now; both
    // windows are built when first shown.
    TSecondaryWindows windows(
        MainForm,
        {SystemFileSystem(), random, messages, screen, SystemRegistryStore(), app.Title()},
        SystemShellOpen(), ProgramIcon());
    ConnectWindows(MainForm, windows);

    MainForm.show();
    return app.exec();
}

} // namespace pictoday

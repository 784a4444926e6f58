#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/NewDay.h"
#include "core/Random.h"
#include "platform/Clock.h"
#include "platform/DayChange.h"
#include "platform/DesktopWallpaper.h"
#include "platform/FileChooser.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/ScreenCursor.h"
#include "platform/ShellOpen.h"
#include "schedule/DateKey.h"
#include "schedule/Paths.h"
#include "selection/SelectionHost.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace pictoday {

class ITrayArea;
class TMonthCalendar;
class TOvalButton;
class TRadioGroup;
class TToolBar;
class TTrayIcon;

// What the main window needs of the world; tests hand in doubles.
struct MainServices {
    IFileSystem& Files;
    IClock& Clock;
    TRandom& Random;
    IMessageBox& Messages;
    IFileChooser& Chooser;
    IScreenCursor& Screen;
    IRegistryStore& Registry;
    IDesktopWallpaper& Wallpaper;
    std::string Title;          // the application's title, caption of error boxes
    std::string ExecutablePath; // the program's own file
    std::string UserDataFolder; // where data goes when the program's folder is read-only
    char Separator = '/';
    ITrayArea* Tray = nullptr;       // the notification area; null: the system's
    IShellOpen* Shell = nullptr;     // opens the help file; null: Help does nothing
    IDayChange* DayChange = nullptr; // tells when the date may have changed; null: never
};

// Writes TileWallpaper (the mode as text), then asks the system to set the
// wallpaper, with no path when the path is empty. True only on success.
bool ApplyWallpaper(IRegistryStore& registry, IDesktopWallpaper& wallpaper, const std::string& path,
                    std::int32_t displayMode);

// The other two windows as the main window uses them; the program wires
// them (ConnectWindows in app/Program.h). An unset one does nothing.
struct MainWindowPeers {
    std::function<void()> OpenForPicking;
    std::function<void()> OpenForSchedule;
    std::function<std::string()> SelectionFolder; // kept as Ldir at close
    std::function<void()> ShowAbout;              // modal, on its first page
};

class TMainForm : public QWidget, public ISelectionHost {
    Q_OBJECT
public:
    // Builds the window in its stored layout, then runs FormCreate.
    explicit TMainForm(MainServices services, QWidget* parent = nullptr);
    ~TMainForm() override;

    const ProgramPaths& Paths() const override { return paths_; }
    // The selection window's host: its file name, its display mode, and
    // beside this window's frame on the right.
    int DisplayMode() const override;
    void SetFileName(const std::string& path) override;
    QPoint SelectionPlace() const override;

    // Start-up; an error ends it and is shown, the window stays usable.
    void FormCreate();
    // Runs while the window closes: keeps the settings. An error keeps the
    // window open.
    void FormClose();
    void ToolButton1Click();
    void Exit1Click();

    // The tray menu.
    void ShowWindow1Click();
    void HideWindow1Click();

    // "Wallpaper selection" and "Shedule" open the selection window.
    void ToolButton2Click();
    void ToolButton4Click();

    // "Help" opens help.chm beside the executable; "About" shows InfoForm.
    void ToolButton8Click();
    void AboutButtonClick();

    // The day view.
    void ShowEntryForSelectedDate();
    void Calendar1Click();
    void Calendar1GetMonthInfo(int month);
    void UpButtonClick();
    void BrowseButtonClick();

    // "Trash": deletes the schedule after the question.
    void ToolButton6Click();

    // "Apply", also run at the end of every start.
    void ApplyButtonClick();
    // On a new local date the new day's picture, as a fresh start would
    // apply it; the calendar and the day view stay as the user left them.
    void DayChangeCheck();

    // "Auto-Run": enters the program among those started at logon, or
    // takes it out.
    void OptionsAutorunClick();
    void EnableAutoRun();
    void DisableAutoRun();

    Date SelectedDate() const override;

    // Controls, named as everywhere in the program.
    TToolBar* ToolBar1;
    QToolButton* ToolButton1;
    QToolButton* ToolButton2;
    QToolButton* ToolButton4;
    QToolButton* ToolButton6;
    QToolButton* OptionsAutorun;
    QToolButton* ToolButton8;
    QToolButton* AboutButton;
    TMonthCalendar* Calendar1;
    QGroupBox* WallBox;
    QLabel* Label1;
    QLineEdit* BMPEdit;
    QToolButton* BrowseButton;
    TRadioGroup* DisplayGroup;
    TOvalButton* UpButton;
    TOvalButton* ApplyButton;
    QMenu* TrayPopMenu;
    QAction* ShowWindow1;
    QAction* HideWindow1;
    QAction* MenuItem1;
    QAction* Exit1;
    TTrayIcon* TrayIcon1;
    // Set by the program once those windows exist.
    MainWindowPeers Peers;
    std::vector<QIcon> ImageList1;
    OpenDialogOptions OpenDialog1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void ReadSettings();
    void ShowError(const std::exception& error);
    void ApplyDay(const Date& day);

    MainServices services_;
    ProgramPaths paths_;
    TDayWatch dayWatch_;
    // Each read of a day reads the schedule anew, into this same room.
    FileBuffer scheduleRead_;
};

} // namespace pictoday

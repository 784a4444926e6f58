#include "app/MainUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "app/Application.h"
#include "app/HelpFile.h"
#include "app/ProgramIcon.h"
#include "app/ToolBarPictures.h"
#include "core/RegistryValues.h"
#include "schedule/Schedule.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "widgets/GroupBoxStyle.h"
#include "widgets/MonthCalendar.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/Text.h"
#include "widgets/ToolBar.h"
#include "widgets/TrayIcon.h"

namespace pictoday {

namespace {

QDate ToQDate(const Date& date)
{
    return QDate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

Date ToDate(const QDate& date)
{
    return Date{std::chrono::year{date.year()}, std::chrono::month{unsigned(date.month())},
                std::chrono::day{unsigned(date.day())}};
}

} // namespace

TMainForm::TMainForm(MainServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      dayWatch_(CalendarDay(services_.Clock.NowLocal()))
{
    BuildLayout();
    FormCreate();
    if (services_.DayChange) {
        services_.DayChange->Watch([this] { DayChangeCheck(); });
        DayChangeCheck(); // a midnight passed while starting up was not heard
    }
}

TMainForm::~TMainForm()
{
    if (services_.DayChange)
        services_.DayChange->Watch(nullptr);
}

void TMainForm::BuildLayout()
{
    setWindowTitle(QStringLiteral("Pictoday"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(436, 195);
    setWindowIcon(ProgramIcon());
    move(326, 129);
    ImageList1 = MakeImageList1();
    ToolBar1 = new TToolBar(this, 4);
    ToolBar1->setGeometry(0, 0, 436, 29);
    ToolBar1->setAccessibleName(QStringLiteral("Toolbar"));
    ToolButton1 = ToolBar1->AddButton(ImageList1[0], QStringLiteral("Exit"));
    ToolBar1->AddDivider(17); // ToolButton3
    ToolButton2 = ToolBar1->AddButton(ImageList1[1], QStringLiteral("Wallpaper selection"));
    ToolButton4 = ToolBar1->AddButton(ImageList1[2], QStringLiteral("Shedule"));
    ToolBar1->AddSeparator(8); // ToolButton5
    ToolButton6 = ToolBar1->AddButton(ImageList1[3], QStringLiteral("Trash"));
    ToolBar1->AddDivider(17); // ToolButton7
    OptionsAutorun = ToolBar1->AddButton(ImageList1[7], QStringLiteral("Auto-Run"), true);
    OptionsAutorun->setChecked(true);
    ToolButton8 = ToolBar1->AddButton(ImageList1[4], QStringLiteral("Help"));
    AboutButton = ToolBar1->AddButton(ImageList1[5], QStringLiteral("About"));

    Calendar1 = new TMonthCalendar(this);
    Calendar1->setGeometry(5, 32, 190, 162);
    Calendar1->setSelectedDate(QDate(2003, 6, 10));
    Calendar1->SetToday(ToQDate(CalendarDay(services_.Clock.NowLocal())));

    WallBox = new QGroupBox(QStringLiteral(" Wallpaper : "), this);
    WallBox->setGeometry(202, 36, 230, 112);
    SetCaptionOnFrame(*WallBox);
    Label1 = new QLabel(QStringLiteral("File name :"), WallBox);
    Label1->move(11, 17);
    Label1->adjustSize();
    BMPEdit = new QLineEdit(WallBox);
    Label1->setBuddy(BMPEdit); // what a screen reader calls the edit
    BMPEdit->setGeometry(7, 34, 186, 21);
    // A line edit cuts at 32,767 characters by default, and the name shown
    // is stored again by Update and at close.
    BMPEdit->setMaxLength(std::numeric_limits<int>::max());
    BrowseButton = new QToolButton(WallBox);
    BrowseButton->setText(QStringLiteral("..."));
    BrowseButton->setToolTip(QStringLiteral("Browse"));
    BrowseButton->setAccessibleName(QStringLiteral("Browse"));
    BrowseButton->setAutoRaise(true);
    BrowseButton->setFocusPolicy(Qt::TabFocus);
    BrowseButton->setGeometry(199, 33, 23, 23);
    DisplayGroup =
        new TRadioGroup(QStringLiteral("Display"),
                        {QStringLiteral("Centered"), QStringLiteral("Tile")}, 2, WallBox);
    DisplayGroup->setGeometry(7, 60, 138, 44);
    DisplayGroup->SetItemIndex(0);
    UpButton = new TOvalButton(QStringLiteral("Update"), WallBox);
    UpButton->setGeometry(152, 70, 70, 30);

    ApplyButton = new TOvalButton(QStringLiteral("Apply"), this);
    ApplyButton->setGeometry(356, 158, 70, 30);

    // The edit, the display choice, the toolbar (one stop), the calendar;
    // then the buttons the mouse presses, which Tab alone reaches.
    QWidget* const tabOrder[] = {BMPEdit,
                                 DisplayGroup->Item(0),
                                 DisplayGroup->Item(1),
                                 ToolButton1,
                                 ToolButton2,
                                 ToolButton4,
                                 ToolButton6,
                                 OptionsAutorun,
                                 ToolButton8,
                                 AboutButton,
                                 Calendar1,
                                 BrowseButton,
                                 UpButton,
                                 ApplyButton};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    TrayPopMenu = new QMenu(this);
    ShowWindow1 = TrayPopMenu->addAction(QStringLiteral("&Show window"));
    QFont bold = ShowWindow1->font();
    bold.setBold(true);
    ShowWindow1->setFont(bold);
    TrayPopMenu->setDefaultAction(ShowWindow1);
    HideWindow1 = TrayPopMenu->addAction(QStringLiteral("&Hide window"));
    MenuItem1 = TrayPopMenu->addSeparator();
    Exit1 = TrayPopMenu->addAction(QStringLiteral("E&xit"));

    // The icon comes before the window is first shown.
    TrayIcon1 = new TTrayIcon(this, services_.Tray);
    TrayIcon1->SetHint(QStringLiteral("Pictoday"));
    TrayIcon1->SetIcon(ProgramIcon());
    TrayIcon1->SetPopupMenu(TrayPopMenu);
    TrayIcon1->SetMinimizeToTray(true);
    TrayIcon1->SetIconVisible(true);

    OpenDialog1.Title = "Select a bitmap file...";
    OpenDialog1.Filters = {{"Bitmap files (*.bmp)", "*.bmp"}, {"All files", "*"}};
    OpenDialog1.DefaultExt = "bmp";
    OpenDialog1.PicturePreview = true;

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
    connect(OptionsAutorun, &QToolButton::clicked, this, [this] { OptionsAutorunClick(); });
    connect(ApplyButton, &TOvalButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(ShowWindow1, &QAction::triggered, this, [this] { ShowWindow1Click(); });
    connect(HideWindow1, &QAction::triggered, this, [this] { HideWindow1Click(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    connect(AboutButton, &QToolButton::clicked, this, [this] { AboutButtonClick(); });
    connect(Calendar1, &TMonthCalendar::Click, this, [this] { Calendar1Click(); });
    connect(Calendar1, &TMonthCalendar::GetMonthInfo, this,
            [this](int month) { Calendar1GetMonthInfo(month); });
    connect(UpButton, &TOvalButton::clicked, this, [this] { UpButtonClick(); });
    connect(BrowseButton, &QToolButton::clicked, this, [this] { BrowseButtonClick(); });
}

void TMainForm::ShowError(const std::exception& error)
{
    ShowErrorBox(services_.Messages, services_.Title, error.what());
}

void TMainForm::FormCreate()
{
    try {
        services_.Random.Randomize(ClockSeed(services_.Clock.NowUtc()));
        paths_ = DerivePaths(services_.Files, services_.ExecutablePath, services_.UserDataFolder,
                             services_.Separator);
        ReadSettings();

        // The day view is filled even when today cannot be selected; that
        // error is reported afterwards.
        std::exception_ptr dateError;
        try {
            Calendar1->setSelectedDate(ToQDate(CalendarDay(services_.Clock.NowLocal())));
        } catch (...) {
            dateError = std::current_exception();
        }
        ShowEntryForSelectedDate();
        if (dateError)
            std::rethrow_exception(dateError);
    } catch (const std::exception& error) {
        ShowError(error);
        return;
    }

    try {
        QCoreApplication::processEvents();
    } catch (...) {
        // Handlers report their own errors; nothing else here is worth a box.
    }

    // Every start shows the day's picture, or gives the desktop its
    // default back when the day has none.
    try {
        ApplyButtonClick();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TMainForm::ReadSettings()
{
    TRegistry reg(services_.Registry);
    reg.OpenKey(SettingsKey, false);
    // Each value takes effect as it is read: a bad one stops the rest.
    move(x(), reg.ValueExists(kSettingTop) ? reg.ReadInteger(kSettingTop) : 15);
    move(reg.ValueExists(kSettingLeft) ? reg.ReadInteger(kSettingLeft) : 15, y());
    // Only the look: logon start is neither set up nor removed here.
    OptionsAutorun->setChecked(reg.ValueExists(kSettingRun) ? reg.ReadBool(kSettingRun) : true);
    if (reg.ValueExists(kSettingLedit))
        BMPEdit->setText(FromSystem(reg.ReadString(kSettingLedit)));
}

void TMainForm::FormClose()
{
    ClosingSettings settings;
    settings.top = y();
    settings.left = x();
    settings.run = OptionsAutorun->isChecked();
    settings.ledit = ToSystem(BMPEdit->text());
    if (Peers.SelectionFolder)
        settings.ldir = Peers.SelectionFolder();
    WriteClosingSettings(services_.Registry, settings);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    try {
        FormClose();
    } catch (const std::exception& error) {
        event->ignore();
        ShowError(error);
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void TMainForm::ToolButton1Click()
{
    close();
}

void TMainForm::Exit1Click()
{
    close();
}

void TMainForm::ShowWindow1Click()
{
    TrayIcon1->ShowMainWindow();
}

void TMainForm::HideWindow1Click()
{
    TrayIcon1->MinimizeApplication();
    TrayIcon1->HideMainWindow();
}

void TMainForm::ToolButton2Click()
{
    if (Peers.OpenForPicking)
        Peers.OpenForPicking();
}

void TMainForm::ToolButton4Click()
{
    if (Peers.OpenForSchedule)
        Peers.OpenForSchedule();
}

void TMainForm::ToolButton8Click()
{
    // From the executable's path each time, not from ProgramDir.
    if (services_.Shell)
        OpenHelpFile(*services_.Shell, services_.ExecutablePath, services_.Separator);
}

void TMainForm::AboutButtonClick()
{
    if (Peers.ShowAbout)
        Peers.ShowAbout();
}

Date TMainForm::SelectedDate() const
{
    return ToDate(Calendar1->selectedDate());
}

int TMainForm::DisplayMode() const
{
    return DisplayGroup->ItemIndex();
}

void TMainForm::SetFileName(const std::string& path)
{
    BMPEdit->setText(FromSystem(path));
}

QPoint TMainForm::SelectionPlace() const
{
    return {x() + frameGeometry().width(), y()};
}

void TMainForm::ShowEntryForSelectedDate()
{
    const Date date = SelectedDate();
    // Read first: a schedule that cannot be read leaves the view untouched.
    const auto entry = ReadScheduleEntry(services_.Files, paths_.ScheduleFile, date, scheduleRead_);
    if (entry) {
        BMPEdit->setText(FromSystem(entry->Wall));
        BMPEdit->setCursorPosition(0);
        DisplayGroup->SetItemIndex(entry->DisplayMode);
        ApplyButton->setEnabled(true);
    } else {
        BMPEdit->clear();
        DisplayGroup->SetItemIndex(-1);
        ApplyButton->setEnabled(false);
    }
    WallBox->setTitle(QStringLiteral("Wallpaper of ") + FromSystem(DateKey(date)));
}

void TMainForm::Calendar1Click()
{
    ShowEntryForSelectedDate();
}

void TMainForm::Calendar1GetMonthInfo(int /*month*/)
{
    ShowEntryForSelectedDate();
}

void TMainForm::UpButtonClick()
{
    StoreScheduleEntryOnce(services_.Files, paths_, ToSystem(BMPEdit->text()),
                           DisplayGroup->ItemIndex(), SelectedDate());
}

void TMainForm::BrowseButtonClick()
{
    if (const auto chosen = services_.Chooser.Execute(OpenDialog1))
        BMPEdit->setText(FromSystem(*chosen));
}

bool ApplyWallpaper(IRegistryStore& registry, IDesktopWallpaper& wallpaper, const std::string& path,
                    std::int32_t displayMode)
{
    {
        TRegistry reg(registry);
        reg.OpenKey("\\" + std::string(regkey::kDesktop), true);
        reg.WriteString(std::string(regkey::kTileWallpaper), std::to_string(displayMode));
    }
    bool result = false;
    try {
        result = wallpaper.SetDesktopWallpaper(path.empty() ? nullptr : path.c_str());
    } catch (...) {
        // Whatever went wrong, the wallpaper was not set; nobody asks why.
    }
    return result;
}

void TMainForm::ApplyButtonClick()
{
    HourglassGuard busy(services_.Screen);
    ApplyWallpaper(services_.Registry, services_.Wallpaper, ToSystem(BMPEdit->text()),
                   DisplayGroup->ItemIndex());
}

void TMainForm::DayChangeCheck()
{
    const Date today = CalendarDay(services_.Clock.NowLocal());
    if (!dayWatch_.Changed(today))
        return;
    Calendar1->SetToday(ToQDate(today)); // the mark only; the selection stays
    try {
        ApplyDay(today);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

// What the start-up's Apply does for `day`, read from the schedule instead
// of from the day view.
void TMainForm::ApplyDay(const Date& day)
{
    const auto entry = ReadScheduleEntry(services_.Files, paths_.ScheduleFile, day, scheduleRead_);
    HourglassGuard busy(services_.Screen);
    ApplyWallpaper(services_.Registry, services_.Wallpaper, entry ? entry->Wall : std::string(),
                   entry ? std::clamp(entry->DisplayMode, -1, DisplayGroup->Count() - 1) : -1);
}

void TMainForm::OptionsAutorunClick()
{
    // The button has already flipped its state.
    if (OptionsAutorun->isChecked())
        EnableAutoRun();
    else
        DisableAutoRun();
}

void TMainForm::EnableAutoRun()
{
    {
        TRegistry reg(services_.Registry);
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(std::string(regkey::kRun), true);
        reg.WriteString(std::string(regkey::kRunValue), "\"" + services_.ExecutablePath + "\"");
    }
    OptionsAutorun->setChecked(true);
}

void TMainForm::DisableAutoRun()
{
    try {
        {
            TRegistry reg(services_.Registry);
            reg.SetRootKey(HKEY_LOCAL_MACHINE);
            reg.OpenKey(std::string(regkey::kRun), false);
            if (reg.ValueExists(std::string(regkey::kRunValue)))
                reg.DeleteValue(std::string(regkey::kRunValue));
        }
        OptionsAutorun->setChecked(false);
    } catch (...) {
        // Taking the entry out is best effort and says nothing.
    }
}

void TMainForm::ToolButton6Click()
{
    TrashSchedule(services_.Files, paths_.ScheduleFile, [this] {
        return services_.Messages.MessageBox("Are you sure you want to trash the schedule file?",
                                             "Trash?", MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
}

} // namespace pictoday

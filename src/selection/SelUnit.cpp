#include "selection/SelUnit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <array>

#include "schedule/Generator.h"
#include "schedule/Schedule.h"
#include "selection/FolderControls.h"
#include "selection/FolderListing.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "widgets/ErrorBox.h"
#include "widgets/GroupBoxStyle.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/Text.h"

namespace pictoday {

namespace {

const std::string kScheduleCaption = "Schedule";
const std::string kDoneText = "Wallpaper Schedule:\n\r\n\rOK,\n\rThe shedule for this month has "
                              "been created and effective immediately!";
const std::string kBeforeText = "Wallpaper Schedule:\n\r\n\rPlease..\n\r1)-check the start date "
                                "of schedule in the calendar.\n\r2)-check the display mode: "
                                "Centered or Tile.";
const std::string kAfterText = "Wallpaper Schedule:\n\r\n\rPlease..\n\r3)-select the directory "
                               "where to find all the available wallpapers.\n\r...And then click "
                               "on the Create button!";

// Every row of the list is one line of text, so the rows share one size
// (the list's uniform item sizes), which spares measuring each of them: a
// folder of many thousand names otherwise spends most of its change there.
// The view takes that size from the last row, so the last row is given the
// width of the widest name, estimated from its characters' advances, for
// the scroll range to reach the end of every name.
void SizeRowsByTheWidest(QListWidget& list)
{
    const int rows = list.count();
    if (rows == 0)
        return;
    const QFontMetrics metrics(list.font());
    std::array<int, 128> ascii{};
    for (std::size_t c = 0; c < ascii.size(); ++c)
        ascii[c] = metrics.horizontalAdvance(QChar(char16_t(c)));
    const int other = metrics.maxWidth();
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        int width = 0;
        for (const QChar c : list.item(row)->text())
            width += c.unicode() < ascii.size() ? ascii[c.unicode()] : other;
        widest = std::max(widest, width);
    }
    QListWidgetItem* last = list.item(rows - 1);
    const QSize natural = list.sizeHintForIndex(list.indexFromItem(last));
    const int extra = widest - metrics.horizontalAdvance(last->text());
    last->setSizeHint(QSize(natural.width() + std::max(0, extra), natural.height()));
}

// The stored folder as the start-up reads it; false when it cannot be read
// (a mistyped value), which moves nothing.
bool ReadStoredFolder(IRegistryStore& registry, std::optional<std::string>& ldir)
{
    try {
        TRegistry reg(registry);
        reg.OpenKey(SettingsKey, false);
        if (reg.ValueExists(kSettingLdir))
            ldir = reg.ReadString(kSettingLdir);
    } catch (...) {
        return false;
    }
    return true;
}

std::string StoredOrDefault(const std::optional<std::string>& ldir)
{
    return ldir.value_or(std::string(SystemFolderStyle().DefaultFolder));
}

} // namespace

SelectionStart ReadSelectionStart(IRegistryStore& registry)
{
    SelectionStart start{StartingFolder(), {}};
    std::optional<std::string> ldir;
    start.Folder = ReadStoredFolder(registry, ldir)
                       ? FolderAfterMove(start.Starting, StoredOrDefault(ldir))
                       : start.Starting;
    return start;
}

TSelectionForm::TSelectionForm(ISelectionHost& host, SelectionServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), services_(std::move(services))
{
    Build(StartingFolder());
    FormCreate();
}

TSelectionForm::TSelectionForm(ISelectionHost& host, SelectionServices services,
                               const SelectionStart& start, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), services_(std::move(services))
{
    Build(start.Starting);
    // Where the start-up's move left the controls, even should the folder
    // have gone since: a window built at start would stand there, and the
    // close keeps it.
    if (start.Folder != start.Starting)
        DirectoryListBox1->StandOn(start.Folder);
}

void TSelectionForm::Build(const std::string& starting)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(259, 316);
    // Closing only hides it; it must not end the program when it is the
    // last window on screen (the main window may sit in the tray).
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = new QLabel(QStringLiteral("Drives:"), this);
    Label1->move(7, 6);
    Label1->adjustSize();
    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->setGeometry(64, 2, 145, 19);
    Label1->setBuddy(DriveComboBox1);
    DirectoryListBox1 = new TDirectoryListBox(starting, this);
    DirectoryListBox1->setGeometry(4, 25, 253, 104);
    DirectoryListBox1->setAccessibleName(QStringLiteral("Folders"));
    GroupBox1 = new QGroupBox(QStringLiteral("Available wallpapers : "), this);
    GroupBox1->setGeometry(2, 136, 257, 145);
    SetCaptionOnFrame(*GroupBox1);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(8, 152, 245, 122);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    // It sits in the group's frame, not inside it: named after its caption.
    ListBox1->setAccessibleName(QStringLiteral("Available wallpapers"));
    FileListBox1 = new TFileListBox(this);
    FileListBox1->setGeometry(136, 168, 97, 89);
    FileListBox1->setVisible(false);
    FileListBox1->SetMask("*.bmp");
    SheduleButton = new TOvalButton(QStringLiteral("Create"), this);
    SheduleButton->setGeometry(192, 284, 65, 30);
    SheduleButton->setCursor(Qt::PointingHandCursor);

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);

    // Moves the user makes in the folder controls report their own errors.
    const auto report = [this](const std::exception& error) {
        ShowErrorBox(services_.Messages, services_.Title, error.what());
    };
    DriveComboBox1->OnError = report;
    DirectoryListBox1->OnError = report;

    // Connected only now: the starting folder is no change.
    connect(DirectoryListBox1, &TDirectoryListBox::Change, this,
            [this] { DirectoryListBox1Change(); });
    connect(SheduleButton, &TOvalButton::clicked, this, [this] { SheduleButtonClick(); });
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->installEventFilter(this);
}

void TSelectionForm::FormCreate()
{
    std::optional<std::string> ldir;
    if (ReadStoredFolder(services_.Registry, ldir))
        RestoreFolder(ldir);
}

void TSelectionForm::RestoreFolder(const std::optional<std::string>& ldir)
{
    const std::string folder = StoredOrDefault(ldir);
    try {
        FileListBox1->ApplyFilePath(folder);
    } catch (...) {
        // A folder that has gone or a drive without a medium: the controls
        // stay where they started.
    }
}

std::string TSelectionForm::Directory() const
{
    return FileListBox1->Directory();
}

void TSelectionForm::FormShow()
{
    move(host_.SelectionPlace());
}

void TSelectionForm::DirectoryListBox1Change()
{
    ListBox1->clear();
    ListBox1->addItems(FileListBox1->Texts());
    SizeRowsByTheWidest(*ListBox1);
    setWindowTitle(QString::number(ListBox1->count()) + QStringLiteral(" wallpaper(s) available"));
}

bool TSelectionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before it has already selected the row under the mouse.
        ListBox1DblClick();
    }
    // Return on a row is the keyboard's double-click.
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListBox1DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSelectionForm::ListBox1DblClick()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    const std::string path =
        WallpaperPath(Directory(), ToSystem(item->text()), SystemFolderStyle().Separator);
    host_.SetFileName(path);
}

void TSelectionForm::SheduleButtonClick()
{
    const int count = ListBox1->count();
    if (count == 0)
        return;
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        names.push_back(ToSystem(ListBox1->item(i)->text()));
    {
        const HourglassGuard busy(services_.Screen);
        GenerateScheduleOnce(services_.Files, host_.Paths(), Directory(), names,
                             host_.SelectedDate(), host_.DisplayMode(), services_.Random,
                             SystemFolderStyle().Separator);
    }
    services_.Messages.MessageBox(kDoneText, kScheduleCaption, MB_ICONINFORMATION | MB_OK);
}

void TSelectionForm::ShowUp()
{
    // Placed only when the user opens it from hidden, and before the native
    // window is mapped, so that the position is taken as the frame's, as
    // the main window's is. Coming back from the tray, or un-minimising,
    // leaves it where the user put it.
    if (!isVisible())
        FormShow();
    show();
    raise();
    activateWindow();
}

void TSelectionForm::OpenForPicking()
{
    setWindowTitle(QStringLiteral("Please make a selection"));
    SheduleButton->hide();
    ShowUp();
}

void TSelectionForm::OpenForSchedule()
{
    services_.Messages.MessageBox(kBeforeText, kScheduleCaption, MB_ICONINFORMATION | MB_OK);
    setWindowTitle(QStringLiteral("Create Wallpapers shedule"));
    SheduleButton->show();
    ShowUp();
    services_.Messages.MessageBox(kAfterText, kScheduleCaption, MB_ICONINFORMATION | MB_OK);
}

} // namespace pictoday

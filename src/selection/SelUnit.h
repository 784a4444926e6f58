#pragma once
#include <QWidget>
#include <optional>
#include <string>

#include "core/Random.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/ScreenCursor.h"
#include "selection/SelectionHost.h"

class QGroupBox;
class QLabel;
class QListWidget;

namespace pictoday {

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TOvalButton;

// What the selection window needs of the world; tests hand in doubles.
struct SelectionServices {
    IFileSystem& Files;
    TRandom& Random; // the program's one generator, seeded at start-up
    IMessageBox& Messages;
    IScreenCursor& Screen;
    IRegistryStore& Registry;
    std::string Title; // caption of the error boxes it shows itself
};

// Where the window's start-up leaves its folder controls, worked out
// without building them: the folder they start on and the one the stored
// folder (Ldir) moves them to. A window built later starts from these.
struct SelectionStart {
    std::string Starting;
    std::string Folder; // what Directory() gives after FormCreate
};
SelectionStart ReadSelectionStart(IRegistryStore& registry);

// The selection window: browses to a folder of bitmaps, puts one into the
// host's file name (the picker) or writes 32 days of randomly drawn
// ones into the schedule (the generator). Created hidden once at start-up;
// afterwards only shown and hidden, and closing it only hides it.
class TSelectionForm : public QWidget {
    Q_OBJECT
public:
    TSelectionForm(ISelectionHost& host, SelectionServices services, QWidget* parent = nullptr);
    // Built after start-up: the start-up's reading of Ldir is not run again;
    // the controls go where it left them, even to a folder that cannot be
    // read by now, whose lists then show what they find there.
    TSelectionForm(ISelectionHost& host, SelectionServices services, const SelectionStart& start,
                   QWidget* parent = nullptr);

    // Start-up: reads the stored folder (Ldir) and moves there. Every error
    // is dropped.
    void FormCreate();
    // Moves the folder controls to the stored folder (nothing stored:
    // "/", or "c:\" with drive roots).
    // Every error is dropped; an empty text moves nothing.
    void RestoreFolder(const std::optional<std::string>& ldir);

    // "Wallpaper selection": picking only, "Create" hidden.
    void OpenForPicking();
    // "Shedule": the first hint, the window with "Create", the second hint.
    void OpenForSchedule();

    // The folder shown, kept as Ldir at shutdown.
    std::string Directory() const;

    // Handlers. FormShow runs when a toolbar button opens the window from
    // hidden.
    void FormShow();
    void DirectoryListBox1Change();
    void ListBox1DblClick();
    void SheduleButtonClick();

    // Controls.
    QLabel* Label1;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    QGroupBox* GroupBox1;
    QListWidget* ListBox1;
    TFileListBox* FileListBox1;
    TOvalButton* SheduleButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(const std::string& starting);
    void ShowUp();

    ISelectionHost& host_;
    SelectionServices services_;
};

} // namespace pictoday

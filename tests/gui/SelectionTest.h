/*
 * Sets up a main window and a selection window on test doubles, and offers the steps the tests
 * repeat: making folders, opening the form, pressing Create. SetUp runs before each test; it fixes
 * the clock and the settings place first, because the windows take their services when they are
 * built. The form is handed *main, so main is declared before it and destroyed after it. A test
 * opens the form with Show or ClickCreate, then reads the results from box, cursor and the
 * schedule file.
 */
#pragma once
// The selection window's tests: a main window and a selection window on
// doubles, in a folder of the test's own.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "MemoryFileSystem.h"
#include "TempDir.h"
#include "Doubles.h"
#include "SettingsPlace.h"
#include "app/QtScreenCursor.h"
#include "app/MainUnit.h"
#include "platform/Folders.h"
#include "platform/RegistryStore.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"
#include "selection/FolderControls.h"
#include "selection/FolderListing.h"
#include "selection/SelUnit.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "widgets/MonthCalendar.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/Text.h"

namespace pictoday::testing {

using namespace std::chrono;

inline const std::string kDone =
    "Wallpaper Schedule:\n\r\n\rOK,\n\rThe shedule for this month has been "
    "created and effective immediately!";
inline const std::string kBefore =
    "Wallpaper Schedule:\n\r\n\rPlease..\n\r1)-check the start date of "
    "schedule in the calendar.\n\r2)-check the display mode: Centered or Tile.";
inline const std::string kAfter =
    "Wallpaper Schedule:\n\r\n\rPlease..\n\r3)-select the directory where to "
    "find all the available wallpapers.\n\r...And then click on the Create button!";

// Records each box with the cursor and the window's visibility at that moment.
struct ProbeMessageBox final : IMessageBox {
    struct Shown {
        std::string text, caption;
        unsigned flags;
        TCursor cursor;
        bool windowVisible;
    };
    std::vector<Shown> shown;
    const IScreenCursor* cursor = nullptr;
    // Not owned, and null counts as not visible. SetUp points it at the first form, so a test that
    // replaces form has to set it again before a box is shown.
    const QWidget* window = nullptr;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        // Cursor and visibility are copied now, since both may have changed by the time the test
        // looks.
        shown.push_back({text, caption, flags, cursor ? cursor->Cursor() : crDefault,
                         window && window->isVisible()});
        return IDOK;
    }
};

struct RecordingCursor final : IScreenCursor {
    TCursor current = crHandPoint; // anything but the hourglass, to see it put back
    std::vector<TCursor> set;
    TCursor Cursor() const override { return current; }
    void SetCursor(TCursor cursor) override
    {
        set.push_back(cursor);
        current = cursor;
    }
};

// Drops the last character without checking what it is: "/a/b/" becomes "/a/b", but "/a/b" would
// become "/a/".
inline std::string WithoutSlash(const std::string& dir)
{
    return dir.substr(0, dir.size() - 1);
}

// A path written with "/" as the folder controls write it here: "\\"
// between parts where folders have drive roots.
inline std::string Native(std::string path)
{
    std::replace(path.begin(), path.end(), '/', SystemFolderStyle().Separator);
    return path;
}

// "BM" is how a bitmap file begins. No header or pixels follow, so the file can be listed by name
// but not decoded.
inline void Touch(const std::string& path)
{
    WriteBytes(path, "BM");
}

// chrono's month and day convert to unsigned alone, hence the double casts.
inline QDate ToQDate(const Date& d)
{
    return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())));
}

inline std::vector<std::string> Items(const QListWidget* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(ToSystem(list->item(i)->text()));
    return items;
}

// A line counts when "[" is its very first character. The empty test must come first, as front()
// on an empty string is undefined.
inline int SectionCount(const std::string& file)
{
    int count = 0;
    for (const auto& line : TIniFile32::SplitLines(ReadBytes(file)))
        count += !line.empty() && line.front() == '[';
    return count;
}

class Selection : public ::testing::Test {
protected:
    TempDir tmp;
    CountingFileSystem fs;
    FakeClock clock;
    TRandom random;
    ChooserDouble chooser;
    QtScreenCursor mainScreen;
    WallpaperDouble wallpaper;
    // A reference to an object shared between tests, which is why SetUp empties it.
    RecordingMessageBox& appBox = AppMessages();
    ProbeMessageBox box;
    RecordingCursor cursor;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TSelectionForm> form;

    void SetUp() override
    {
        appBox.shown.clear();
        appBox.answers.clear();
        clock.local = LocalMoment{local_days{year{2004} / 2 / 15}} + 9h;
        clock.utc = UtcMoment{sys_days{year{2004} / 2 / 15}} + 8h;
        std::filesystem::create_directory(tmp / "prog");
        UseSettingsIn(tmp.Dir());
        main = std::make_unique<TMainForm>(
            MainServices{fs, clock, random, appBox, chooser, mainScreen, SystemRegistryStore(),
                         wallpaper, "Pictoday", tmp / "prog/pictoday", "", '/'});
        form = NewForm();
        box.cursor = &cursor;
        box.window = form.get();
        // Seeded after both windows exist, so a test's random numbers start from the same point
        // whatever the constructors drew.
        random.Randomize(20040229);
    }

    // A further form shares main and the doubles with the first one; box.window is left as it was.
    std::unique_ptr<TSelectionForm> NewForm()
    {
        return std::make_unique<TSelectionForm>(
            *main, SelectionServices{fs, random, box, cursor, SystemRegistryStore(), "Pictoday"});
    }

    // A folder of the temporary tree holding the given files.
    std::string Folder(const std::string& name, std::initializer_list<const char*> files)
    {
        std::filesystem::create_directories(tmp / name);
        for (const char* file : files)
            Touch(tmp / name + "/" + file);
        return Native(tmp / name);
    }

    std::string ScheduleFile() const { return main->Paths().ScheduleFile; }

    // A failed ASSERT here leaves this helper alone; the calling test runs on.
    void Show()
    {
        form->OpenForPicking();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void ClickCreate()
    {
        form->OpenForSchedule();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Cleared after the window has opened, so that the records hold what the click caused.
        // cursor.current keeps its value.
        box.shown.clear();
        cursor.set.clear();
        QTest::mouseClick(form->SheduleButton, Qt::LeftButton);
    }

    // Item rectangles are in viewport coordinates, so the events go to the viewport. The plain
    // click comes first because a user's double click also starts with one. The row must be
    // scrolled into view.
    void DoubleClickRow(QListWidget* list, int row)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace pictoday::testing

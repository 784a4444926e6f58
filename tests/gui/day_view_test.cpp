/*
 * Drives the main window with clicks and keys, and checks what it shows for a day and what it
 * writes to the schedule file. The fixture sets the clock to a leap day, and Start then builds the
 * window, whose constructor already reads the schedule; a test that needs a schedule or a failure
 * at start-up has to arrange it before that. Afterwards the small accessors read the caption, the
 * edit, the display choice and the Apply button. The file system, message box, chooser and
 * wallpaper are doubles that count, record, answer or fail as told. The last test needs no window
 * and checks the error text by itself.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "TempDir.h"
#include "Doubles.h"
#include "MainWindowTest.h"
#include "app/Application.h"
#include "app/MainUnit.h"
#include "widgets/ErrorBox.h"
#include "widgets/MonthCalendar.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/Text.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

// One section per case: today's entry, the "no paper" text, three odd Tile values and an empty
// Wall. The sections are not in date order, so a lookup has to go by name. The doubled backslashes
// stand for single ones in the file.
const std::string kSchedule = "\r\n[29\\02\\2004]\r\nWall=/pics/leap day.bmp\r\nTile=1\r\n"
                              "\r\n[01\\02\\2004]\r\nWall=Pas de papier\r\nTile=1\r\n"
                              "\r\n[02\\02\\2004]\r\nWall=/pics/five.bmp\r\nTile=5\r\n"
                              "\r\n[03\\02\\2004]\r\nWall=/pics/minus.bmp\r\nTile=-7\r\n"
                              "\r\n[04\\02\\2004]\r\nWall=\r\nTile=0\r\n"
                              "\r\n[05\\02\\2004]\r\nWall=/pics/odd.bmp\r\nTile=$\r\n";

class DayView : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // 29 February 2004, late in the evening.
        clock.local = LocalMoment{local_days{year{2004} / 2 / 29}} + 23h + 30min;
        clock.utc = UtcMoment{sys_days{year{2004} / 2 / 29}} + 22h + 30min;
    }

    std::string ScheduleFile() const { return tmp / "data/shedule.dat"; }
    void WriteSchedule(const std::string& bytes)
    {
        // Does nothing if the folder is there already. Tests that check that no data folder
        // appears must not call this helper.
        std::filesystem::create_directory(tmp / "data");
        WriteBytes(ScheduleFile(), bytes);
    }

    void Start()
    {
        form = std::make_unique<TMainForm>(Services());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // The table inside the calendar is what receives a user's clicks and keys, so the tests send
    // them there.
    QTableView* View() const { return form->Calendar1->findChild<QTableView*>(); }

    // A real click on the day's cell, as a user makes it.
    void ClickDay(const QDate& date)
    {
        // The target day is selected for a moment to learn where its cell lies, then the old day
        // is put back so that the click makes a real change. The date must be in the month shown:
        // selecting another month turns the page, and the rectangle would no longer fit once the
        // old day is back.
        const QDate before = form->Calendar1->selectedDate();
        QSignalBlocker quiet(form->Calendar1); // moving the selection alone raises nothing
        form->Calendar1->setSelectedDate(date);
        quiet.unblock();
        const QRect cell = View()->visualRect(View()->currentIndex());
        form->Calendar1->setSelectedDate(before);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(form->Calendar1->selectedDate(), date);
    }

    QString Caption() const { return form->WallBox->title(); }
    QString Edit() const { return form->BMPEdit->text(); }
    // 0 and 1 are the two display choices, -1 means neither is selected.
    int Mode() const { return form->DisplayGroup->ItemIndex(); }
    bool ApplyOn() const { return form->ApplyButton->isEnabled(); }
};

} // namespace

TEST_F(DayView, StartUpShowsTodaysEntry)
{
    WriteSchedule(kSchedule);
    Start();
    // The program folder is the temporary folder itself here, so the schedule is expected in data
    // directly below it.
    EXPECT_EQ(form->Paths().ProgramDir, tmp.Dir());
    EXPECT_EQ(form->Paths().ScheduleFile, ScheduleFile());
    EXPECT_EQ(form->Calendar1->selectedDate(), QDate(2004, 2, 29));
    EXPECT_EQ(Edit(), "/pics/leap day.bmp");
    EXPECT_EQ(Mode(), 1);
    EXPECT_TRUE(ApplyOn());
    EXPECT_EQ(Caption(), "Wallpaper of 29\\02\\2004");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(DayView, StartUpWithoutScheduleShowsNoEntryAndCreatesNothing)
{
    Start();
    EXPECT_EQ(Edit(), "");
    EXPECT_EQ(Mode(), -1);
    EXPECT_FALSE(ApplyOn());
    EXPECT_EQ(Caption(), "Wallpaper of 29\\02\\2004");
    // Starting and looking must leave the disk alone; the data folder appears when something is
    // stored.
    EXPECT_FALSE(std::filesystem::exists(tmp / "data"));
}

TEST_F(DayView, ClickedDaysShowTheirStoredValues)
{
    WriteSchedule(kSchedule);
    Start();
    const struct {
        int day;
        const char* edit;
        int mode;
        bool apply;
    } cases[] = {
        {1, "", -1, false},               // "Pas de papier" is no entry
        {2, "/pics/five.bmp", 1, true},   // Tile 5 shows "Tile"
        {3, "/pics/minus.bmp", -1, true}, // Tile -7 selects nothing, Apply stays on
        {4, "", 0, true},                 // an empty Wall is still an entry
        {5, "/pics/odd.bmp", 0, true},    // a Tile that is no number reads as 0
        {6, "", -1, false},               // no section
    };
    // The order of the days matters. Day 1 follows today's filled entry, so it proves that a day
    // without an entry clears the view, and each later day expects a view different from the one
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        ClickDay(QDate(2004, 2, c.day));
        EXPECT_EQ(Edit(), c.edit);
        EXPECT_EQ(Mode(), c.mode);
        EXPECT_EQ(ApplyOn(), c.apply);
        // The day is padded to two digits, so 1 gives "Wallpaper of 01\02\2004".
        EXPECT_EQ(Caption(), QString("Wallpaper of %1\\02\\2004").arg(c.day, 2, 10, QChar('0')));
    }
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(DayView, UpdateStoresWithoutShowingAgain)
{
    Start();
    ClickDay(QDate(2004, 2, 10));
    // Filled in after the click, because showing a day replaces the edit and the display choice
    // with what is stored for it.
    form->BMPEdit->setText("/pics/new one.bmp");
    form->DisplayGroup->SetItemIndex(1);
    // A keyboard move inside the month raises nothing: the caption keeps the
    // old day while Update stores under the new one.
    QTest::keyClick(View(), Qt::Key_Right);
    ASSERT_EQ(form->Calendar1->selectedDate(), QDate(2004, 2, 11));
    fs.saves = 0;
    QTest::mouseClick(form->UpButton, Qt::LeftButton);

    EXPECT_EQ(ReadBytes(ScheduleFile()),
              "\r\n[11\\02\\2004]\r\nWall=/pics/new one.bmp\r\nTile=1\r\n");
    EXPECT_EQ(fs.saves, 1) << "Wall and Tile in one save";
    EXPECT_EQ(Caption(), "Wallpaper of 10\\02\\2004");
    // Day 10 had no entry, which switched Apply off. It stays off although day 11 now has one,
    // because Update does not show the day again.
    EXPECT_FALSE(ApplyOn());

    // No display choice is stored as -1.
    form->DisplayGroup->SetItemIndex(-1);
    QTest::mouseClick(form->UpButton, Qt::LeftButton);
    // The second Update replaces the values inside the section; it does not add another section
    // for the same day.
    EXPECT_EQ(ReadBytes(ScheduleFile()),
              "\r\n[11\\02\\2004]\r\nWall=/pics/new one.bmp\r\nTile=-1\r\n");
    EXPECT_TRUE(box.shown.empty());
}

// A name that is not UTF-8 names its file all the way: shown, stored back
// by Update and handed to the desktop as the same bytes.
TEST_F(DayView, NamesInAnyEncodingComeBackByteForByte)
{
    // Three kinds of bytes in one name: \xe9 before a space is not valid UTF-8, \xc3\xa9 is a
    // valid two-byte character, and \x80 is a continuation byte with nothing to continue.
    const std::string wall = "/pictures/caf\xe9 \xc3\xa9\x80.bmp";
    const std::string schedule = "\r\n[29\\02\\2004]\r\nWall=" + wall + "\r\nTile=1\r\n";
    WriteSchedule(schedule);
    Start();
    EXPECT_EQ(ToSystem(Edit()), wall);
    EXPECT_EQ(Edit().left(13), "/pictures/caf") << "the valid part reads as text";
    // Start-up has already applied today's entry. Without this check, back() on an empty list
    // would be undefined.
    ASSERT_FALSE(wallpaper.calls.empty());
    EXPECT_EQ(wallpaper.calls.back().path, wall);

    // The choice goes from 1 to 0, so the file compared below must have been written by Update and
    // cannot be the one set up above.
    form->DisplayGroup->SetItemIndex(0);
    QTest::mouseClick(form->UpButton, Qt::LeftButton);
    EXPECT_EQ(ReadBytes(ScheduleFile()), "\r\n[29\\02\\2004]\r\nWall=" + wall + "\r\nTile=0\r\n");
    QTest::mouseClick(form->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(wallpaper.calls.back().path, wall);
}

// A line edit cuts at 32,767 characters unless told otherwise. (Compared
// whole, not printed: a failure would fill the log.)
TEST_F(DayView, LongNamesAreNeverCut)
{
    // 1 + 39,995 + 4 makes 40,000 characters, well past the limit.
    const std::string wall = "/" + std::string(40000 - 5, 'w') + ".bmp";
    const std::string section = "\r\n[29\\02\\2004]\r\nWall=" + wall + "\r\nTile=1\r\n";
    WriteSchedule(section);
    Start();
    EXPECT_EQ(Edit().size(), qsizetype(wall.size()));
    QTest::mouseClick(form->UpButton, Qt::LeftButton);
    EXPECT_TRUE(ReadBytes(ScheduleFile()) == section);
    QTest::mouseClick(form->ApplyButton, Qt::LeftButton);
    EXPECT_TRUE(wallpaper.calls.back().path == wall);

    // Typed or picked onto the end of a long name, nothing is dropped either.
    form->BMPEdit->end(false);
    QTest::keyClicks(form->BMPEdit, "x");
    EXPECT_TRUE(ToSystem(Edit()) == wall + "x");
    chooser.answer = wall + wall;
    QTest::mouseClick(form->BrowseButton, Qt::LeftButton);
    EXPECT_TRUE(ToSystem(Edit()) == wall + wall);
}

TEST_F(DayView, MonthInformationFillsTheViewOncePerMonthOfTheRequest)
{
    WriteSchedule(kSchedule);
    fs.reads = 0;
    Start();
    // The count runs on through the test: 1 + 3 = 4 after the start, 4 + 3 = 7 after the month
    // change, and still 7 after the key.
    EXPECT_EQ(fs.reads, 1 + 3) << "start-up, then the three months of the first request";
    form->BMPEdit->setText("typed, not stored");
    form->Calendar1->showNextMonth();
    EXPECT_EQ(fs.reads, 4 + 3);
    // Filling the view again brings back the stored name, and the typed one was not saved
    // anywhere.
    EXPECT_EQ(Edit(), "/pics/leap day.bmp") << "a typed name is lost when the months change";
    QTest::keyClick(View(), Qt::Key_Left);
    EXPECT_EQ(fs.reads, 7) << "a move inside the shown month raises nothing";
}

TEST_F(DayView, UnreadableScheduleLeavesTheViewAsItWas)
{
    WriteSchedule(kSchedule);
    Start();
    // Set after Start, so that the view holds a good entry which the failed read must leave in
    // place. The calendar itself does move to day 2, as ClickDay checks; edit, choice, Apply and
    // caption stay with the 29th.
    fs.failReads = true;
    ClickDay(QDate(2004, 2, 2));
    EXPECT_EQ(Edit(), "/pics/leap day.bmp");
    EXPECT_EQ(Mode(), 1);
    EXPECT_TRUE(ApplyOn());
    EXPECT_EQ(Caption(), "Wallpaper of 29\\02\\2004");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Cannot open file " + ScheduleFile() + ".");
    EXPECT_EQ(box.shown[0].caption, "Pictoday");
    EXPECT_EQ(box.shown[0].flags, MB_OK | MB_ICONERROR);
}

TEST_F(DayView, FailedStartUpKeepsTheStoredLayout)
{
    WriteSchedule(kSchedule);
    // Set before the window is built, so the read inside the constructor fails. The window is not
    // shown, as nothing below needs it on screen.
    fs.failReads = true;
    form = std::make_unique<TMainForm>(Services());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Cannot open file " + ScheduleFile() + ".");
    // These are the values the form has before a day is shown. A start that merely finds no
    // schedule ends differently, with choice -1, Apply off and a dated caption.
    EXPECT_EQ(Mode(), 0);
    EXPECT_TRUE(ApplyOn());
    EXPECT_EQ(Caption(), " Wallpaper : ");
    EXPECT_EQ(form->pos(), QPoint(15, 15)) << "the settings were read before the failure";
}

TEST_F(DayView, TrashAsksAndDeletesOnlyOnYes)
{
    Start();
    QTest::mouseClick(form->ToolButton6, Qt::LeftButton);
    EXPECT_TRUE(box.shown.empty()) << "no file, no question";

    WriteSchedule(kSchedule);
    // Answers are used in order: the first click gets No and the file stays, the second gets Yes
    // and the file goes. The folder is kept.
    box.answers = {IDNO, IDYES};
    QTest::mouseClick(form->ToolButton6, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(ScheduleFile()));
    QTest::mouseClick(form->ToolButton6, Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(ScheduleFile()));
    EXPECT_TRUE(std::filesystem::exists(tmp / "data"));

    ASSERT_EQ(box.shown.size(), 2u);
    for (const auto& shown : box.shown) {
        EXPECT_EQ(shown.text, "Are you sure you want to trash the schedule file?");
        EXPECT_EQ(shown.caption, "Trash?");
        EXPECT_EQ(shown.flags, MB_YESNO | MB_ICONQUESTION);
    }
    // The window started without a schedule, and neither writing the file behind its back nor
    // deleting it makes the window read again.
    EXPECT_EQ(Edit(), "") << "the view is not refreshed";
}

TEST_F(DayView, BrowsePutsTheChosenFileIntoTheEditOnly)
{
    Start();
    chooser.answer = "/pics/chosen.bmp";
    QTest::mouseClick(form->BrowseButton, Qt::LeftButton);
    EXPECT_EQ(Edit(), "/pics/chosen.bmp");
    EXPECT_EQ(Mode(), -1);
    EXPECT_FALSE(ApplyOn());
    // No answer stands for a cancelled dialog, which must leave the earlier choice in the edit.
    chooser.answer.reset();
    QTest::mouseClick(form->BrowseButton, Qt::LeftButton);
    EXPECT_EQ(Edit(), "/pics/chosen.bmp");

    ASSERT_EQ(chooser.asked.size(), 2u);
    const OpenDialogOptions& o = chooser.asked[0];
    EXPECT_EQ(o.Title, "Select a bitmap file...");
    ASSERT_EQ(o.Filters.size(), 2u);
    EXPECT_EQ(o.Filters[0].Name, "Bitmap files (*.bmp)");
    EXPECT_EQ(o.Filters[0].Pattern, "*.bmp");
    EXPECT_EQ(o.Filters[1].Pattern, "*");
    EXPECT_EQ(o.DefaultExt, "bmp");
    EXPECT_TRUE(o.PicturePreview);
    // Choosing a file fills the edit and stores nothing; storing is left to Update.
    EXPECT_FALSE(std::filesystem::exists(tmp / "data"));
}

TEST_F(DayView, StoreFailureReachesTheErrorBoxAndTheViewStays)
{
    Start();
    // A regular file with the folder's name makes it impossible to create the schedule below it.
    // It is put there after Start, so start-up itself raises no box.
    WriteBytes(tmp / "data", "a file where the data folder should be");
    QTest::mouseClick(form->UpButton, Qt::LeftButton);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Cannot create file " + ScheduleFile() + ".");
    EXPECT_EQ(Caption(), "Wallpaper of 29\\02\\2004");
}

TEST_F(DayView, ExitButtonAndMenuItemCloseTheWindow)
{
    Start();
    QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Closing only hides the window, so the same form can be shown again for the menu item.
    form->show();
    form->Exit1->trigger();
    EXPECT_FALSE(form->isVisible());
}

// The last character is compared with "." (0x2E). "/" (0x2F) and letters sort after it and get a
// full stop; "'" (0x27) and "-" (0x2D) sort before it and get none, and neither does a text that
// already ends in one. An empty message stays empty.
TEST(ErrorBox, AddsAFullStopOnlyAfterCharactersSortingAfterIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot open file /x", "Cannot open file /x."},
        {"Done.", "Done."},
        {"Failed to set data for 'Pictoday'", "Failed to set data for 'Pictoday'"},
        {"Ends with a slash/", "Ends with a slash/."},
        {"Ends with a dash -", "Ends with a dash -"},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ErrorBoxText(message), shown);
}

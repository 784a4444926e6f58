// A new local date while the program runs puts that day's picture on the
// desktop, as a fresh start would, and leaves what the user is editing alone.
#include <QGroupBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "Doubles.h"
#include "MainWindowTest.h"
#include "widgets/MonthCalendar.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

// Each test begins with a window started at 23:59 on 5 March 2004 and a user halfway through
// editing 20 March. It then moves the clock, fires the day change by hand, and checks both the
// desktop and the user's half-done edit.
class NewDay : public MainWindowTest {
protected:
    // Built from the base fixture's screen, which exists by then because base members are
    // constructed first. It keeps the cursor and the stored tile setting as they stood at the
    // call.
    WitnessWallpaper desktop{SystemRegistryStore(), screen};
    DayChangeDouble dayChange;

    void SetUp() override
    {
        // Runs first, so that messages left by an earlier test are gone and the settings lie in
        // this test's folder before the window reads them.
        MainWindowTest::SetUp();
        std::filesystem::create_directories(tmp / "data");
        WriteBytes(tmp / "data/shedule.dat", "\r\n[05\\03\\2004]\r\nWall=/p/five.bmp\r\nTile=0\r\n"
                                             "[06\\03\\2004]\r\nWall=/p/six.bmp\r\nTile=1\r\n"
                                             "[09\\03\\2004]\r\nWall=/p/nine.bmp\r\nTile=7\r\n");
        // The clock and the schedule must be in place before the window is built, since start-up
        // reads both.
        At(5, 23h + 59min);
        MainServices services = Services("pictoday", &desktop);
        services.DayChange = &dayChange;
        form = std::make_unique<TMainForm>(services);
        // Start-up has already applied the picture of 5 March. Dropping that call leaves just
        // those a day change causes.
        desktop.calls.clear();
        // The user is busy with another day.
        form->Calendar1->setSelectedDate(QDate(2004, 3, 20));
        // Called directly because moving the selection from code does not show the day. 20 March
        // has no entry, so this also turns Apply off, which the later checks rely on.
        form->Calendar1Click();
        form->BMPEdit->setText("/p/half typed");
        form->DisplayGroup->SetItemIndex(1);
    }
    // The window goes before the services it was handed.
    void TearDown() override { form.reset(); }
    void At(unsigned day, minutes time)
    {
        clock.local = LocalMoment{local_days{year{2004} / 3 / day}} + time;
    }

    void ExpectTheUserUndisturbed() const
    {
        EXPECT_EQ(form->Calendar1->selectedDate(), QDate(2004, 3, 20));
        EXPECT_EQ(form->BMPEdit->text(), "/p/half typed");
        EXPECT_EQ(form->DisplayGroup->ItemIndex(), 1);
        EXPECT_EQ(form->WallBox->title(), "Wallpaper of 20\\03\\2004");
        EXPECT_FALSE(form->ApplyButton->isEnabled());
    }
};

} // namespace

TEST_F(NewDay, EachNewDateAppliesItsEntryOrTheDefaultOnce)
{
    // The steps share one window, so each expectation depends on the step before. Going from 7
    // back to 6 March applies six.bmp a second time: what counts is that the date differs from the
    // last one, not that it is later.
    const struct {
        const char* what;
        unsigned day;
        minutes time;
        bool applied;
        bool null = false;
        const char* path = "";
        const char* tile = "";
    } steps[] = {
        {"woken on the same day", 5, 23h + 59min, false},
        {"midnight", 6, 0min, true, false, "/p/six.bmp", "1"},
        {"again the same day", 6, 8h, false},
        {"a day without an entry", 7, 0min, true, true, "", "-1"},
        {"clock set back over midnight", 6, 23h, true, false, "/p/six.bmp", "1"},
        {"an out-of-range mode, as the day view reads it", 9, 1h, true, false, "/p/nine.bmp", "1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        desktop.calls.clear();
        At(s.day, s.time);
        dayChange.Fire();
        // Fatal on purpose, as the lines below index the first call.
        ASSERT_EQ(desktop.calls.size(), s.applied ? 1u : 0u);
        if (s.applied) {
            EXPECT_EQ(desktop.calls[0].null, s.null);
            EXPECT_EQ(desktop.calls[0].path, s.path);
            EXPECT_EQ(desktop.calls[0].tileWallpaper, s.tile);
            EXPECT_EQ(desktop.calls[0].cursor, crHourGlass);
        }
        EXPECT_EQ(screen.Cursor(), crDefault);
        ExpectTheUserUndisturbed();
    }
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(NewDay, AFailedSettingWriteIsReportedAsAtStartUp)
{
    // Made unwritable after start-up, whose own write therefore succeeded, so the single message
    // below comes from the day change.
    MakeSettingsUnwritable();
    At(6, 0min);
    dayChange.Fire();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Failed to set data for 'TileWallpaper'");
    EXPECT_EQ(box.shown[0].caption, "Pictoday");
    // The tile setting is written before the desktop is called, so a failed write leaves the
    // desktop untouched.
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(screen.Cursor(), crDefault);
    ExpectTheUserUndisturbed();
}

TEST_F(NewDay, AClosedWindowListensNoMore)
{
    form.reset();
    // 6 March has an entry and is not the start-up date, so a listener left behind would show up
    // as a call.
    At(6, 0min);
    dayChange.Fire();
    EXPECT_TRUE(desktop.calls.empty());
}

/*
 * Starts the schedule generator through the Create button and reads the written file back day by
 * day. The folder restored into the selection window supplies the pictures, while the main window
 * supplies the start date and the display mode, so a test sets both windows before ClickCreate.
 * Message boxes, cursor changes and saves are recorded by the fixture's doubles and checked after
 * the click.
 */
#include "SelectionTest.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

// The generator, started from the selection window.

TEST_F(Selection, GeneratesThirtyTwoConsecutiveDays)
{
    const std::string pics = Folder("pics", {"one.bmp", "two.bmp", "three.bmp"});
    const std::set<std::string> paths = {Native(pics + "/one.bmp"), Native(pics + "/two.bmp"),
                                         Native(pics + "/three.bmp")};
    form->RestoreFolder(pics);
    // The end is the start plus 31 days: from 15 February 2004, 14 days reach the 29th and 17 more
    // reach 17 March.
    const struct {
        Date start, end;
        int mode;
    } cases[] = {
        {year{2004} / 2 / 15, year{2004} / 3 / 17, 1},  // through 29 February
        {year{2003} / 12 / 20, year{2004} / 1 / 20, 0}, // across the year end
        {year{2004} / 1 / 31, year{2004} / 3 / 2, -1}, // from a month's last day, no display choice
        {year{2003} / 2 / 20, year{2003} / 3 / 23, 1}, // a February without 29th
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DateKey(c.start));
        // Without this the days of earlier cases would stay in the file and the section count
        // would exceed 32.
        std::filesystem::remove_all(main->Paths().DataDir); // made again when missing
        main->Calendar1->setSelectedDate(ToQDate(c.start));
        main->DisplayGroup->SetItemIndex(c.mode);
        // Taken after the date and mode are set, so a difference later can only come from Create.
        const QString shown = main->BMPEdit->text();
        fs.saves = 0;
        ClickCreate();
        EXPECT_EQ(fs.saves, 1) << "the 32 days in one save";

        ASSERT_TRUE(std::filesystem::is_directory(main->Paths().DataDir));
        EXPECT_EQ(SectionCount(ScheduleFile()), kScheduleDays);
        EXPECT_EQ(AddDays(c.start, kScheduleDays - 1), c.end);
        for (int d = 0; d < kScheduleDays; ++d) {
            const auto entry = ReadScheduleEntry(fs, ScheduleFile(), AddDays(c.start, d));
            ASSERT_TRUE(entry) << d;
            EXPECT_TRUE(paths.count(entry->Wall)) << entry->Wall;
            EXPECT_EQ(entry->DisplayMode, c.mode);
        }
        // The days on either side show that the run neither starts early nor ends late.
        EXPECT_FALSE(ReadScheduleEntry(fs, ScheduleFile(), AddDays(c.start, -1)));
        EXPECT_FALSE(ReadScheduleEntry(fs, ScheduleFile(), AddDays(c.end, 1)));

        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, kDone);
        EXPECT_EQ(box.shown[0].caption, "Schedule");
        EXPECT_EQ(box.shown[0].flags, MB_ICONINFORMATION | MB_OK);
        EXPECT_EQ(box.shown[0].cursor, crHandPoint) << "the box comes after the cursor is back";
        EXPECT_EQ(cursor.set, (std::vector<TCursor>{crHourGlass, crHandPoint}));
        EXPECT_EQ(main->BMPEdit->text(), shown) << "the day view is not refreshed";
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(appBox.shown.empty());
}

TEST_F(Selection, OneFileFillsEveryDayAndASecondRunReplacesTheFirst)
{
    const Date start = year{2004} / 2 / 15;
    // The two days that touch the run: 14 February, and 18 March, which is day 32 counted from 0
    // where the last drawn day is 31.
    const Date before = AddDays(start, -1), after = AddDays(start, kScheduleDays);
    StoreScheduleEntry(fs, main->Paths(), "/kept/before.bmp", 0, before);
    StoreScheduleEntry(fs, main->Paths(), "/kept/after.bmp", 1, after);
    main->Calendar1->setSelectedDate(ToQDate(start));
    main->DisplayGroup->SetItemIndex(0);

    const std::string single = Folder("single", {"only.bmp"});
    form->RestoreFolder(single);
    ClickCreate();
    for (int d = 0; d < kScheduleDays; ++d)
        EXPECT_EQ(ReadScheduleEntry(fs, ScheduleFile(), AddDays(start, d))->Wall,
                  Native(single + "/only.bmp"));

    const std::string many = Folder("many", {"a.bmp", "b.bmp"});
    form->RestoreFolder(many);
    main->DisplayGroup->SetItemIndex(1);
    ClickCreate();
    std::set<std::string> drawn;
    for (int d = 0; d < kScheduleDays; ++d) {
        const auto entry = ReadScheduleEntry(fs, ScheduleFile(), AddDays(start, d));
        drawn.insert(entry->Wall);
        EXPECT_EQ(entry->DisplayMode, 1);
    }
    // Equality also shows that no day kept only.bmp from the first run; both names turn up because
    // 32 draws are spread over two files.
    EXPECT_EQ(drawn, (std::set<std::string>{Native(many + "/a.bmp"), Native(many + "/b.bmp")}));
    // 32 rewritten days and the 2 stored by hand make 34; 66 would mean the second run had added
    // its own.
    EXPECT_EQ(SectionCount(ScheduleFile()), kScheduleDays + 2) << "the same days, written over";
    EXPECT_EQ(ReadScheduleEntry(fs, ScheduleFile(), before)->Wall, "/kept/before.bmp");
    EXPECT_EQ(ReadScheduleEntry(fs, ScheduleFile(), after)->Wall, "/kept/after.bmp");
}

// Root may write anywhere, so the failure comes from the path: the data
// folder's parent is a regular file.
TEST_F(Selection, FailedGenerationPutsTheCursorBackAndReachesTheErrorBox)
{
    // The list is filled before the program folder is replaced, so Create has a picture to draw
    // and fails on writing.
    form->RestoreFolder(Folder("pics", {"sea.bmp"}));
    std::filesystem::remove_all(tmp / "prog");
    WriteBytes(tmp / "prog", "a file where the program folder was");
    ClickCreate();
    EXPECT_TRUE(box.shown.empty()) << "no confirmation";
    EXPECT_EQ(cursor.set, (std::vector<TCursor>{crHourGlass, crHandPoint}));
    ASSERT_EQ(appBox.shown.size(), 1u);
    EXPECT_EQ(appBox.shown[0].text, "Cannot create file " + ScheduleFile() + ".");
    EXPECT_EQ(appBox.shown[0].caption, "Pictoday");
    EXPECT_EQ(appBox.shown[0].flags, MB_OK | MB_ICONERROR);
}

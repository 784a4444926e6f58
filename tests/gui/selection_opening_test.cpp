#include "SelectionTest.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

// Opening the selection window, and where it is placed.

TEST_F(Selection, OpeningForScheduleAndForPicking)
{
    form->OpenForSchedule();
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].text, kBefore);
    EXPECT_FALSE(box.shown[0].windowVisible) << "the first hint comes before the window";
    EXPECT_EQ(box.shown[1].text, kAfter);
    EXPECT_TRUE(box.shown[1].windowVisible) << "the second one over the window";
    for (const auto& shown : box.shown) {
        EXPECT_EQ(shown.caption, "Schedule");
        EXPECT_EQ(shown.flags, MB_ICONINFORMATION | MB_OK);
    }
    EXPECT_EQ(form->windowTitle(), "Create Wallpapers shedule");
    EXPECT_TRUE(form->SheduleButton->isVisible());

    form->OpenForPicking();
    EXPECT_EQ(form->windowTitle(), "Please make a selection");
    EXPECT_FALSE(form->SheduleButton->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(box.shown.size(), 2u);

    // The caption a button set lasts until the next change of folder.
    form->RestoreFolder(Folder("pics", {"a.bmp"}));
    EXPECT_EQ(form->windowTitle(), "1 wallpaper(s) available");
}

// On a display whose window manager frames the windows (ctest's
// gui_tests_framed): without a frame the outer width is the inner one.
TEST_F(Selection, AppearsAtTheMainWindowsRightEdgeEachTimeItIsShown)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "offscreen windows have no frame; gui_tests_framed runs this on Xvfb "
                        "with a window manager";
    const auto settlesAt = [](const QWidget* window, QPoint where) {
        return QTest::qWaitFor([&] { return window->pos() == where; }, 10000);
    };
    main->move(100, 50);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->frameGeometry() != main->geometry(); }, 10000))
        << "the window manager gave the main window no frame";
    ASSERT_TRUE(settlesAt(main.get(), QPoint(100, 50))) << "the window manager moved it";
    // Under Wine, Qt takes off the borders Windows 10 keeps invisible, so the
    // outer width may even be the smaller: it differs, which is what counts.
    const int mainWidth = main->frameGeometry().width();
    ASSERT_NE(mainWidth, main->width());

    form->OpenForPicking();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(settlesAt(form.get(), QPoint(100 + mainWidth, 50)))
        << "at " << form->x() << "," << form->y();

    main->move(200, 60);
    ASSERT_TRUE(settlesAt(main.get(), QPoint(200, 60)));
    form->OpenForSchedule();
    EXPECT_TRUE(settlesAt(form.get(), QPoint(100 + mainWidth, 50)))
        << "already shown: not placed again";

    form->close();
    EXPECT_FALSE(form->isVisible());
    form->OpenForPicking();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(settlesAt(form.get(), QPoint(200 + mainWidth, 60)))
        << "at " << form->x() << "," << form->y();
}

TEST_F(Selection, StartsInTheStoredFolderAndDropsWhatCannotBeRead)
{
    const std::string pics = Folder("pics", {"sea.bmp", "hill.bmp"});
    const std::string cwd = NormalizeFolder(".");
    const auto put = [](std::uint32_t type, const std::string& data) {
        const auto key =
            SystemRegistryStore().OpenKey(HKEY_CURRENT_USER, SettingsKey.substr(1), true);
        ASSERT_TRUE(key);
        SystemRegistryStore().SetValue(*key, "Ldir", type, data);
        SystemRegistryStore().CloseKey(*key);
    };
    const struct {
        std::uint32_t type;
        std::string data;
        std::string folder;
    } cases[] = {
        {REG_SZ, pics + '\0', pics},
        {REG_SZ, std::string(1, '\0'), cwd},    // the empty text moves nothing
        {REG_DWORD, std::string(4, '\0'), cwd}, // a mistyped value is dropped
        {REG_SZ, tmp / "gone" + '\0', cwd},     // so is a folder that has gone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        put(c.type, c.data);
        form = NewForm();
        EXPECT_EQ(form->Directory(), c.folder);
        if (c.folder == pics) {
            EXPECT_EQ(form->windowTitle(), "2 wallpaper(s) available");
        }
        EXPECT_TRUE(box.shown.empty());
    }
}

// A style sheet costs memory in every widget it reaches: the window's box
// carries the main window's framed caption, the window itself none.
TEST_F(Selection, OnlyTheBoxCarriesTheCaptionStyleAsInTheMainWindow)
{
    EXPECT_TRUE(form->styleSheet().isEmpty());
    EXPECT_FALSE(form->GroupBox1->styleSheet().isEmpty());
    EXPECT_EQ(form->GroupBox1->styleSheet(), main->WallBox->styleSheet());
}

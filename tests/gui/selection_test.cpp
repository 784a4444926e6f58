#include "SelectionTest.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

// ------------------------------------------------------------ listing rules

TEST(FolderListing, FileNamesFollowTheListRules)
{
    const std::vector<std::string> names = {
        "b.BMP",
        "a.bmp",
        "C.Bmp",
        "_under.bmp",
        "notes.txt",
        ".hidden.bmp",
        "line\nfeed.bmp",
        "cr\r.bmp",
        "tab\t.bmp",
        "del\x7f.bmp",
        "c1\xc2\x85.bmp" /* NEL, a control character beyond ASCII */,
        "bad\xff.bmp" /* not UTF-8 */,
        "\xc3\xa9t\xc3\xa9.bmp" /* "été" */,
        "A.bmp",
        "x.bmpx",
    };
    const std::vector<std::string> expected = {
        "_under.bmp", "A.bmp", "a.bmp", "b.BMP", "bad\xff.bmp", "C.Bmp", "\xc3\xa9t\xc3\xa9.bmp"};
    EXPECT_EQ(SelectFileNames(names, "*.bmp"), expected);
}

TEST(FolderListing, FolderTexts)
{
    // Where folders have drive roots, the same texts on drive C:.
    const std::string drive = SystemFolderStyle().DriveRoots ? "C:" : "";
    const std::string here = std::filesystem::current_path().string();
    const std::pair<std::string, std::string> cases[] = {
        {"/", "/"},        {"//", "/"},         {"/a/b/", "/a/b"},
        {"/a//b", "/a/b"}, {"/a/./b/..", "/a"}, {"/..", "/"},
    };
    for (const auto& [text, normal] : cases)
        EXPECT_EQ(NormalizeFolder(drive + text), Native(drive + normal)) << text;
    EXPECT_EQ(NormalizeFolder(""), "");
    EXPECT_EQ(NormalizeFolder("rel"), here.size() == RootLength(here, SystemFolderStyle())
                                          ? here + "rel"
                                          : here + SystemFolderStyle().Separator + "rel");
    EXPECT_EQ(FolderChain(Native(drive + "/a/b")),
              (std::vector<std::string>{Native(drive + "/"), Native(drive + "/a"),
                                        Native(drive + "/a/b")}));
    EXPECT_EQ(FolderChain(Native(drive + "/")), (std::vector<std::string>{Native(drive + "/")}));
}

// ---------------------------------------------------------------- the window

TEST_F(Selection, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ(form->size(), QSize(259, 316));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    const std::pair<QWidget*, QRect> places[] = {
        {form->DriveComboBox1, {64, 2, 145, 19}}, {form->DirectoryListBox1, {4, 25, 253, 104}},
        {form->GroupBox1, {2, 136, 257, 145}},    {form->ListBox1, {8, 152, 245, 122}},
        {form->FileListBox1, {136, 168, 97, 89}}, {form->SheduleButton, {192, 284, 65, 30}},
    };
    for (const auto& [widget, place] : places)
        EXPECT_EQ(QRect(widget->mapTo(form.get(), QPoint(0, 0)), widget->size()), place)
            << widget->metaObject()->className();
    EXPECT_EQ(form->Label1->pos(), QPoint(7, 6));
    EXPECT_EQ(form->Label1->text(), "Drives:");
    EXPECT_EQ(form->GroupBox1->title(), "Available wallpapers : ");
    EXPECT_EQ(form->SheduleButton->text(), "Create");
    EXPECT_EQ(form->SheduleButton->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(form->ListBox1->isSortingEnabled());
    EXPECT_TRUE(form->FileListBox1->isHidden());
    EXPECT_EQ(form->FileListBox1->Mask(), "*.bmp");
    EXPECT_EQ(form->DirectoryListBox1->Directory(), SystemFolderStyle().DefaultFolder)
        << "no stored folder: the root, or drive c:";
    EXPECT_FALSE(form->testAttribute(Qt::WA_QuitOnClose)) << "closing it must not end the program";
}

TEST_F(Selection, ListsTheFolderByTheRules)
{
    const std::string pics = Folder("pics", {"b.BMP", "a.bmp", "C.Bmp", ".dot.bmp", "notes.txt",
                                             "line\nfeed.bmp", "bad\xff.bmp", "ro.bmp"});
    std::filesystem::permissions(pics + "/ro.bmp", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(pics + "/folder.bmp");
    std::filesystem::create_symlink(pics + "/a.bmp", pics + "/link.bmp");
    std::filesystem::create_symlink(pics + "/gone", pics + "/dangling.bmp");

    form->RestoreFolder(pics);
    const std::vector<std::string> expected = {"a.bmp", "b.BMP",    "bad\xff.bmp",
                                               "C.Bmp", "link.bmp", "ro.bmp"};
    EXPECT_EQ(form->FileListBox1->Names(), expected);
    EXPECT_EQ(Items(form->ListBox1), expected);
    EXPECT_EQ(form->windowTitle(), "6 wallpaper(s) available");
    EXPECT_EQ(form->Directory(), pics);
}

// The rows share one size, taken from the last: the widest name must still
// be reachable by scrolling wherever it stands in the list.
TEST_F(Selection, EveryNameCanBeScrolledIntoView)
{
    const std::string wide = "a " + std::string(120, 'W') + ".bmp";
    const std::string pics = Folder("pics", {"z.bmp", "m.bmp"});
    Touch(pics + "/" + wide);
    Show();
    form->RestoreFolder(pics);
    ASSERT_EQ(Items(form->ListBox1), (std::vector<std::string>{wide, "m.bmp", "z.bmp"}));
    QApplication::processEvents();
    const QScrollBar* bar = form->ListBox1->horizontalScrollBar();
    const int shown = form->ListBox1->viewport()->width();
    const int needed = QFontMetrics(form->ListBox1->font()).horizontalAdvance(FromSystem(wide));
    EXPECT_GE(bar->maximum() + shown, needed);
    for (int row = 0; row < form->ListBox1->count(); ++row)
        EXPECT_EQ(form->ListBox1->visualItemRect(form->ListBox1->item(row)).height(),
                  form->ListBox1->visualItemRect(form->ListBox1->item(0)).height());
}

TEST_F(Selection, FolderWithoutBitmapsCountsZeroAndCreateDoesNothing)
{
    form->RestoreFolder(Folder("empty", {"readme.txt"}));
    EXPECT_EQ(form->windowTitle(), "0 wallpaper(s) available");
    ClickCreate();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(cursor.set.empty()) << "the cursor is not touched";
    EXPECT_FALSE(std::filesystem::exists(main->Paths().DataDir));
    EXPECT_TRUE(appBox.shown.empty());
}

TEST_F(Selection, RestoringTheStoredFolder)
{
    const std::string start = Folder("start", {});
    const std::string pics = Folder("pics", {"sea.bmp"});
    WriteBytes(tmp / "plain", "a file, not a folder");
    const struct {
        std::optional<std::string> ldir;
        std::string folder; // where the controls end up
        bool change;
    } cases[] = {
        {start, start, false},             // the starting folder is no change
        {start + "/", start, false},       // nor is its form with a trailing "/"
        {"", start, false},                // an empty text moves nothing
        {tmp / "gone", start, false},      // a folder that has gone: dropped
        {tmp / "plain/sub", start, false}, // a path through a regular file: dropped
        {pics, pics, true},
        {std::nullopt, SystemFolderStyle().DefaultFolder, true}, // nothing stored: the root
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ldir.value_or("(none)"));
        form->DirectoryListBox1->SetDirectory(start);
        form->ListBox1->clear();
        form->setWindowTitle("Please make a selection");
        int changes = 0;
        const auto probe = QObject::connect(form->DirectoryListBox1, &TDirectoryListBox::Change,
                                            [&] { ++changes; });
        form->RestoreFolder(c.ldir);
        QObject::disconnect(probe);
        EXPECT_EQ(form->Directory(), c.folder);
        EXPECT_EQ(form->DirectoryListBox1->Directory(), c.folder);
        EXPECT_EQ(changes, c.change ? 1 : 0);
        if (!c.change) {
            EXPECT_EQ(form->windowTitle(), "Please make a selection");
            EXPECT_EQ(form->ListBox1->count(), 0);
        } else {
            EXPECT_TRUE(form->windowTitle().endsWith(" wallpaper(s) available"));
        }
    }
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(appBox.shown.empty());
}

TEST_F(Selection, FolderListMovesByDoubleClickAndEnter)
{
    const std::string top = Folder("top", {});
    Folder("top/b", {"in b.bmp"});
    Folder("top/A", {"in a.bmp", "two.bmp"});
    Folder("top/.hidden", {});
    Show();
    form->RestoreFolder(top);
    TDirectoryListBox* list = form->DirectoryListBox1;

    const int here = list->CurrentFolderRow();
    EXPECT_EQ(list->FolderAt(0), top.substr(0, RootLength(top, SystemFolderStyle())));
    EXPECT_EQ(list->FolderAt(here), top);
    EXPECT_EQ(list->FolderAt(here - 1), Native(WithoutSlash(tmp.Dir())));
    // Where a leading dot hides nothing (Windows), ".hidden" is an ordinary
    // name and comes first.
    const int a = here + (HidesDotNames() ? 1 : 2);
    ASSERT_EQ(list->count(), a + 2) << "subfolders A and b; the hidden one is left out";
    EXPECT_EQ(list->item(a)->text(), "A");
    EXPECT_EQ(list->item(a + 1)->text(), "b");

    // At the change event the file list already holds the new folder.
    std::vector<std::string> seen;
    QObject::connect(list, &TDirectoryListBox::Change, [&] {
        seen.push_back(form->FileListBox1->Directory() + " " +
                       std::to_string(form->FileListBox1->Names().size()));
    });
    DoubleClickRow(list, a);
    EXPECT_EQ(form->Directory(), Native(top + "/A"));
    EXPECT_EQ(Items(form->ListBox1), (std::vector<std::string>{"in a.bmp", "two.bmp"}));
    EXPECT_EQ(form->windowTitle(), "2 wallpaper(s) available");

    list->setCurrentRow(list->CurrentFolderRow() - 1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->Directory(), top);
    EXPECT_EQ(seen, (std::vector<std::string>{Native(top + "/A 2"), top + " 0"}));

    // A folder removed after it was listed cannot be entered: the error box
    // of the window, and everything stays.
    std::filesystem::remove_all(top + "/b");
    DoubleClickRow(list, a + 1);
    EXPECT_EQ(form->Directory(), top);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Cannot open folder " + Native(top + "/b."));
    EXPECT_EQ(box.shown[0].caption, "Pictoday");
    EXPECT_EQ(box.shown[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Selection, DriveBoxReturnsToTheFolderLastShownOnADrive)
{
    const std::string drive = Folder("drive", {});
    const std::string sub = Folder("drive/sub", {"x.bmp"});
    const std::string start = form->Directory();
    ASSERT_NE(start.rfind(drive, 0), 0u) << "the test needs to start outside the temporary drive";
    TDriveComboBox* drives = form->DriveComboBox1;
    const std::string root = start.substr(0, RootLength(start, SystemFolderStyle()));
    drives->SetDrives({root, drive, Native(tmp / "unplugged")});
    EXPECT_EQ(drives->Drive(), root);
    form->RestoreFolder(sub);
    EXPECT_EQ(drives->Drive(), drive);

    emit drives->activated(0);
    EXPECT_EQ(form->Directory(), start);
    EXPECT_EQ(drives->Drive(), root);
    emit drives->activated(1);
    EXPECT_EQ(form->Directory(), sub);
    EXPECT_EQ(form->windowTitle(), "1 wallpaper(s) available");

    std::filesystem::remove_all(sub);
    emit drives->activated(0);
    emit drives->activated(1);
    EXPECT_EQ(form->Directory(), drive) << "the folder last shown has gone: the drive's root";
    EXPECT_TRUE(box.shown.empty());

    emit drives->activated(2);
    EXPECT_EQ(form->Directory(), drive);
    EXPECT_EQ(drives->Drive(), drive) << "the box goes back to the drive in use";
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Cannot open folder " + Native(tmp / "unplugged."));
    EXPECT_EQ(box.shown[0].caption, "Pictoday");
}

TEST_F(Selection, PickerPutsFolderSlashNameIntoTheEditOnly)
{
    const std::string pics = Folder("pics", {"sea.bmp", "sky.bmp"});
    Show();
    form->RestoreFolder(pics);
    main->DisplayGroup->SetItemIndex(1);
    const bool applyBefore = main->ApplyButton->isEnabled();
    const auto applied = wallpaper.calls.size();

    DoubleClickRow(form->ListBox1, 1);
    EXPECT_EQ(main->BMPEdit->text().toStdString(), Native(pics + "/sky.bmp"));
    EXPECT_EQ(main->DisplayGroup->ItemIndex(), 1);
    EXPECT_EQ(main->ApplyButton->isEnabled(), applyBefore);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(std::filesystem::exists(ScheduleFile())) << "picking stores nothing";
    EXPECT_EQ(wallpaper.calls.size(), applied) << "nor applies anything";

    // At the root the join doubles the separator, and the path stays so.
    form->RestoreFolder(std::nullopt);
    const std::string root = SystemFolderStyle().DefaultFolder;
    const QString doubled = FromSystem(root + SystemFolderStyle().Separator + "name.bmp");
    ASSERT_EQ(form->Directory(), root);
    form->ListBox1->clear();
    form->ListBox1->addItem("name.bmp"); // the list is a snapshot: no file needed
    DoubleClickRow(form->ListBox1, 0);
    EXPECT_EQ(main->BMPEdit->text(), doubled);

    // No selected item: nothing changes, no box.
    form->ListBox1->clear();
    QTest::mouseDClick(form->ListBox1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(main->BMPEdit->text(), doubled);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(appBox.shown.empty());
    EXPECT_EQ(wallpaper.calls.size(), applied);
}

// Names are bytes: a folder or bitmap whose name is not UTF-8 is listed,
// entered, picked and scheduled under its own name.
TEST_F(Selection, NamesInAnyEncodingAreEnteredPickedAndScheduled)
{
    const std::string top = Folder("top", {});
    const std::string latin = Folder("top/caf\xe9", {"r\xe9sum\xe9.bmp", "\xff\x80.bmp"});
    Show();
    form->RestoreFolder(top);
    TDirectoryListBox* list = form->DirectoryListBox1;
    const int here = list->CurrentFolderRow();
    ASSERT_EQ(list->count(), here + 2);
    EXPECT_EQ(ToSystem(list->item(here + 1)->text()), "caf\xe9");
    DoubleClickRow(list, here + 1);
    ASSERT_EQ(form->Directory(), latin);
    const std::vector<std::string> names = {"r\xe9sum\xe9.bmp", "\xff\x80.bmp"};
    EXPECT_EQ(Items(form->ListBox1), names);

    DoubleClickRow(form->ListBox1, 1);
    EXPECT_EQ(ToSystem(main->BMPEdit->text()), Native(latin + "/\xff\x80.bmp"));

    main->Calendar1->setSelectedDate(QDate(2004, 2, 15));
    ClickCreate();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, kDone);
    box.shown.clear();
    std::set<std::string> drawn;
    for (int d = 0; d < kScheduleDays; ++d)
        drawn.insert(ReadScheduleEntry(fs, ScheduleFile(), AddDays(year{2004} / 2 / 15, d))->Wall);
    EXPECT_EQ(drawn, (std::set<std::string>{Native(latin + "/" + names[0]),
                                            Native(latin + "/" + names[1])}));

    // The stored folder comes back the same way.
    form->RestoreFolder(top);
    form->RestoreFolder(latin);
    EXPECT_EQ(form->Directory(), latin);
    EXPECT_EQ(list->FolderAt(list->CurrentFolderRow()), latin);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(appBox.shown.empty());
}

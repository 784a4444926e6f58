#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "TempDir.h"
#include "Doubles.h"
#include "MainWindowTest.h"
#include "app/MainUnit.h"
#include "app/Program.h"
#include "selection/FolderListing.h"
#include "selection/SelUnit.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "widgets/MonthCalendar.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/Text.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

// The real user store, in a configuration folder of the test's own.
class Settings : public MainWindowTest {
protected:
    IRegistryStore& store = SystemRegistryStore();

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Fixes today at 29 February 2004, 09:00, the date of the [29\\02\\2004] section planted
        // in a schedule below.
        clock.local = LocalMoment{local_days{year{2004} / 2 / 29}} + 9h;
    }

    // On a repeated call the new form is built before the assignment destroys the old one, so both
    // exist for a moment.
    void Start() { form = std::make_unique<TMainForm>(Services()); }

    // Writes one value into the settings key as another program might.
    void Put(const std::string& name, RegType type, const std::string& data)
    {
        const auto key = store.OpenKey(HKEY_CURRENT_USER, SettingsKey.substr(1), true);
        // A failed ASSERT leaves only this helper: the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(key);
        ASSERT_TRUE(store.SetValue(*key, name, type, data));
        store.CloseKey(*key);
    }

    std::optional<RegValue> Get(const std::string& name)
    {
        const auto key = store.OpenKey(HKEY_CURRENT_USER, SettingsKey.substr(1), false);
        // A key that does not open counts as a missing value, so a test can ask for one before
        // anything has been written.
        if (!key)
            return std::nullopt;
        auto value = store.QueryValue(*key, name);
        store.CloseKey(*key);
        return value;
    }

    // Lays the number out low byte first, as a REG_DWORD is stored: 300 is 0x12C and gives the
    // bytes 2C 01 00 00.
    static std::string Dword(std::uint32_t v)
    {
        return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    }
};

} // namespace

TEST_F(Settings, FirstStartUsesTheDefaultsAndTheFirstCloseWritesTypedValues)
{
    Start();
    EXPECT_EQ(form->pos(), QPoint(15, 15));
    EXPECT_TRUE(form->OptionsAutorun->isChecked());
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(Get("top")) << "nothing is written before the close";

    form->move(40, -30);
    form->OptionsAutorun->setChecked(false);
    form->BMPEdit->setText("/pics/été.bmp");
    EXPECT_TRUE(form->close());

    EXPECT_EQ(Get("top")->type, REG_DWORD);
    // A negative coordinate is stored in two's complement: -30 is 0xFFFFFFE2, so the bytes are E2
    // FF FF FF.
    EXPECT_EQ(Get("top")->data, Dword(std::uint32_t(-30)));
    EXPECT_EQ(Get("left")->data, Dword(40));
    EXPECT_EQ(Get("Run")->type, REG_DWORD);
    EXPECT_EQ(Get("Run")->data, Dword(0));
    EXPECT_EQ(Get("Ledit")->type, REG_SZ);
    EXPECT_EQ(Get("Ledit")->data, std::string("/pics/été.bmp") + '\0');
}

TEST_F(Settings, TheFileNameKeepsItsBytesAndItsLength)
{
    // Past the line edit's default limit, and then as long as a path.
    const std::string names[] = {"/pictures/caf\xe9 \xff.bmp", "/caf\xe9" + std::string(40000, 'l'),
                                 "/caf\xe9" + std::string(4000, 'l')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 24));
        Start();
        form->BMPEdit->setText(FromSystem(name));
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(Get("Ledit")->data == name + '\0');
    }
    // Read back when the start-up stops before today's entry replaces it: the
    // last one, as long as a path; the Linux store keeps a longer text aside
    // when it next reads its file.
    std::filesystem::create_directory(tmp / "data");
    WriteBytes(tmp / "data/shedule.dat", "");
    fs.failReads = true;
    Start();
    EXPECT_TRUE(ToSystem(form->BMPEdit->text()) == std::end(names)[-1]);
}

TEST_F(Settings, StoredValuesAreRestoredAndTodaysEntryReplacesTheFileName)
{
    Put("top", REG_DWORD, Dword(200));
    Put("left", REG_DWORD, Dword(300));
    Put("Run", REG_DWORD, Dword(7));
    Put("Ledit", REG_SZ, std::string("/old.bmp") + '\0');
    Start();
    EXPECT_EQ(form->pos(), QPoint(300, 200));
    EXPECT_TRUE(form->OptionsAutorun->isChecked()) << "any non-zero number is pressed";
    EXPECT_EQ(form->BMPEdit->text(), "") << "today has no entry, so the stored name is replaced";
    form->close();
    // The planted 7 comes back as 1, because the form holds only a checked state and not the
    // number it came from.
    EXPECT_EQ(Get("Run")->data, Dword(1));
}

TEST_F(Settings, AMistypedValueGivesOneErrorAndTheNextCloseRepairsIt)
{
    Put("top", REG_SZ, std::string("ab") + '\0');
    // A valid value beside the mistyped one: were it still applied after the error, x would be 300
    // below and not 326.
    Put("left", REG_DWORD, Dword(300));
    // Today and the layout's date have entries of their own.
    std::filesystem::create_directories(tmp / "data");
    // The entries differ in both name and tiling, so the checks after the window is shown can tell
    // which one was loaded.
    WriteBytes(tmp / "data/shedule.dat", "\r\n[29\\02\\2004]\r\nWall=/p/today.bmp\r\nTile=0\r\n"
                                         "\r\n[10\\06\\2003]\r\nWall=/p/june.bmp\r\nTile=1\r\n");
    Start();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Invalid data type for 'top'");
    EXPECT_EQ(box.shown[0].caption, "Pictoday");
    // The rest of the start-up was skipped: the stored layout stands.
    EXPECT_EQ(form->pos(), QPoint(326, 129));
    EXPECT_EQ(form->Calendar1->selectedDate(), QDate(2003, 6, 10));
    EXPECT_EQ(form->WallBox->title(), " Wallpaper : ");
    EXPECT_TRUE(form->ApplyButton->isEnabled());
    EXPECT_EQ(form->DisplayGroup->ItemIndex(), 0);
    EXPECT_TRUE(wallpaper.calls.empty()) << "no wallpaper is applied";

    // As the user sees it: the calendar asks for its months when shown, so
    // the day view shows the layout's date, not today.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->pos(), QPoint(326, 129));
    EXPECT_EQ(form->Calendar1->selectedDate(), QDate(2003, 6, 10));
    EXPECT_EQ(form->WallBox->title(), "Wallpaper of 10\\06\\2003");
    EXPECT_EQ(form->BMPEdit->text(), "/p/june.bmp");
    EXPECT_EQ(form->DisplayGroup->ItemIndex(), 1);
    EXPECT_TRUE(form->ApplyButton->isEnabled());
    EXPECT_TRUE(wallpaper.calls.empty());
    EXPECT_EQ(box.shown.size(), 1u);

    form->close();
    EXPECT_EQ(Get("top")->type, REG_DWORD);
    EXPECT_EQ(Get("top")->data, Dword(129));
}

TEST_F(Settings, ACloseThatCannotWriteShowsTheErrorAndKeepsTheWindowOpen)
{
    MakeSettingsUnwritable();
    Start();
    // The start-up Apply cannot keep its TileWallpaper either, and says so.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Failed to set data for 'TileWallpaper'");
    box.shown.clear();
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(box.shown.size(), 1u);
    // One message, naming the first value that failed, shows that the close gives up there rather
    // than reporting each value in turn.
    EXPECT_EQ(box.shown[0].text, "Failed to set data for 'top'");
    EXPECT_EQ(box.shown[0].flags, MB_OK | MB_ICONERROR);
}

TEST_F(Settings, TheCloseKeepsTheSelectionWindowsFolderAndTheNextStartReturnsThere)
{
    // Written as the folder controls write it: the system's separator.
    std::string pics = tmp / "my pics";
    std::replace(pics.begin(), pics.end(), '/', SystemFolderStyle().Separator);
    std::filesystem::create_directories(pics);
    const auto selection = [&] {
        return std::make_unique<TSelectionForm>(
            *form, SelectionServices{fs, random, box, screen, store, "Pictoday"});
    };
    Start();
    auto first = selection();
    ConnectWindows(*form, first.get(), nullptr);
    first->RestoreFolder(pics);
    ASSERT_EQ(first->Directory(), pics);
    EXPECT_TRUE(form->close());
    ASSERT_TRUE(Get("Ldir"));
    EXPECT_EQ(Get("Ldir")->type, REG_SZ);
    EXPECT_EQ(Get("Ldir")->data, pics + '\0');

    ConnectWindows(*form, nullptr, nullptr);
    Start();
    EXPECT_EQ(selection()->Directory(), pics);
}

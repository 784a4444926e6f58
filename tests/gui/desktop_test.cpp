/*
 * Checks what the desktop is asked to do when the main window starts or applies a picture, and
 * what the autorun button writes for the next logon. The witness stands in for the desktop and
 * notes the path, the stored TileWallpaper value and the cursor at the moment of the call, so the
 * tests can tell that the setting was written and the hourglass shown beforehand. Building the
 * form already applies today's entry, so tests clear the witness's calls before the step they want
 * to look at.
 */
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "TempDir.h"
#include "Doubles.h"
#include "MainWindowTest.h"
#include "app/MainUnit.h"
#include "app/StartPicture.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

class Desktop : public MainWindowTest {
protected:
    WitnessWallpaper witness{SystemRegistryStore(), screen};

    void SetUp() override
    {
        MainWindowTest::SetUp();
        clock.local = LocalMoment{local_days{year{2004} / 3 / 5}} + 8h;
    }
    // On a second call the new window is built, and applies its entry, before the old one is
    // destroyed.
    void Start() { form = std::make_unique<TMainForm>(Services("my dir/pictoday", &witness)); }
    bool LogonEntry() const { return LogonEntryExists(tmp.Dir()); }
};

} // namespace

TEST_F(Desktop, EveryStartAppliesTheDayOrGivesTheDefaultBack)
{
    Start(); // no schedule: an empty path and no display choice
    ASSERT_EQ(witness.calls.size(), 1u);
    EXPECT_TRUE(witness.calls[0].null) << "an empty path is passed as no path at all";
    // The display choice is stored as its number in text, so "nothing selected" arrives as "-1".
    EXPECT_EQ(witness.calls[0].tileWallpaper, "-1");

    std::filesystem::create_directories(tmp / "my dir/data");
    WriteBytes(tmp / "my dir/data/shedule.dat",
               "\r\n[05\\03\\2004]\r\nWall=/p/sea.bmp\r\nTile=1\r\n");
    witness.calls.clear();
    Start();
    ASSERT_EQ(witness.calls.size(), 1u);
    EXPECT_FALSE(witness.calls[0].null);
    EXPECT_EQ(witness.calls[0].path, "/p/sea.bmp");
    EXPECT_EQ(witness.calls[0].tileWallpaper, "1");
    EXPECT_TRUE(box.shown.empty());
}

// What the desktop is told to make ready while the program starts is what
// the start-up's Apply then asks for, whatever today's entry holds.
TEST_F(Desktop, TheStartPictureIsWhatTheStartApplies)
{
    const char* const entries[] = {nullptr, // no schedule at all
                                   "Wall=/p/sea.bmp\r\nTile=0",
                                   "Wall=/p/sea.bmp\r\nTile=1",
                                   "Wall=/p/sea.bmp\r\nTile=5",
                                   "Wall=/p/sea.bmp\r\nTile=-1",
                                   "Wall=/p/sea.bmp",
                                   "Wall=Pas de papier\r\nTile=1",
                                   "Wall=\r\nTile=1",
                                   "Tile=1"};
    std::filesystem::create_directories(tmp / "my dir/data");
    for (const char* entry : entries) {
        SCOPED_TRACE(entry ? entry : "no schedule");
        // Removes the previous round's schedule, and does no harm when there is none. The first
        // round relies on the file being absent.
        std::filesystem::remove(tmp / "my dir/data/shedule.dat");
        if (entry)
            WriteBytes(tmp / "my dir/data/shedule.dat",
                       std::string("\r\n[05\\03\\2004]\r\n") + entry + "\r\n");
        // Worked out before Start, from the same program path, so both sides read the same
        // schedule file.
        const auto expected = StartPicture(fs, clock, tmp / "my dir/pictoday", "", '/')();
        witness.calls.clear();
        Start();
        ASSERT_EQ(witness.calls.size(), 1u);
        ASSERT_EQ(expected.has_value(), !witness.calls[0].null);
        if (expected) {
            EXPECT_EQ(expected->path, witness.calls[0].path);
            // Tile=5 is shown as choice 1 and written as "1", so the prepared style must be Tiled.
            // Tile=-1 is written as "-1" and so must not be Tiled.
            EXPECT_EQ(expected->style == WallpaperStyle::Tiled,
                      witness.calls[0].tileWallpaper == "1");
        }
    }
}

TEST_F(Desktop, ApplyWritesTheModeAsTextBeforeTheCallUnderTheHourglass)
{
    Start();
    const struct {
        const char* edit;
        int mode;
        const char* tile;
    } cases[] = {
        {"/p/a b.bmp", 0, "0"}, {"/p/t.bmp", 1, "1"}, {"", 0, "0"}, {"/p/n.bmp", -1, "-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        witness.calls.clear();
        form->BMPEdit->setText(c.edit);
        form->DisplayGroup->SetItemIndex(c.mode);
        // Called directly, because without an entry for today the Apply button is off and a mouse
        // click would do nothing.
        form->ApplyButtonClick();
        ASSERT_EQ(witness.calls.size(), 1u);
        EXPECT_EQ(witness.calls[0].tileWallpaper, c.tile);
        EXPECT_EQ(witness.calls[0].null, *c.edit == '\0');
        EXPECT_EQ(witness.calls[0].path, c.edit);
        EXPECT_EQ(witness.calls[0].cursor, crHourGlass);
        EXPECT_EQ(screen.Cursor(), crDefault);
    }
}

TEST_F(Desktop, AFailedSettingWriteStopsBeforeTheCallAndPutsTheCursorBack)
{
    // Done before Start, so the apply at start-up fails too; that accounts for the first box, and
    // the click below for the second.
    MakeSettingsUnwritable();
    Start();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Failed to set data for 'TileWallpaper'");
    EXPECT_TRUE(witness.calls.empty());

    // There is no entry for today, so the button has to be switched on by hand for the click to
    // reach it.
    form->ApplyButton->setEnabled(true);
    QTest::mouseClick(form->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(box.shown.size(), 2u);
    EXPECT_TRUE(witness.calls.empty());
    EXPECT_EQ(screen.Cursor(), crDefault);
}

TEST(Applier, ADesktopThatThrowsIsAFalseResult)
{
    TempDir tmp;
    // Applying writes the display mode to the settings first, so the store needs a place of the
    // test's own even without a window.
    UseSettingsIn(tmp.Dir());
    WallpaperDouble wallpaper;
    EXPECT_TRUE(ApplyWallpaper(SystemRegistryStore(), wallpaper, "/p/a.bmp", 0));
    wallpaper.result = false;
    EXPECT_FALSE(ApplyWallpaper(SystemRegistryStore(), wallpaper, "/p/a.bmp", 0));
    wallpaper.fail = true;
    EXPECT_FALSE(ApplyWallpaper(SystemRegistryStore(), wallpaper, "/p/a.bmp", 0));
    // The refused call and the throwing one both reached the desktop; the caller sees the same
    // false for either.
    EXPECT_EQ(wallpaper.calls.size(), 3u);
}

TEST_F(Desktop, AutoRunToggleWritesAndRemovesTheLogonEntryOnlyOnClicks)
{
    Start();
    EXPECT_TRUE(form->OptionsAutorun->isChecked()) << "pressed on a first start";
    EXPECT_FALSE(LogonEntry()) << "but nothing was set up";

    QTest::mouseClick(form->OptionsAutorun, Qt::LeftButton); // release: nothing to delete
    EXPECT_FALSE(form->OptionsAutorun->isChecked());
    QTest::mouseClick(form->OptionsAutorun, Qt::LeftButton); // press: entry written
    EXPECT_TRUE(form->OptionsAutorun->isChecked());
    EXPECT_TRUE(LogonEntry());
    QTest::mouseClick(form->OptionsAutorun, Qt::LeftButton); // release: entry gone
    EXPECT_FALSE(LogonEntry());
    EXPECT_TRUE(box.shown.empty());
}

namespace {

// The system's store, with what is handed to it for the logon entry kept.
struct LogonValueWitness final : IRegistryStore {
    IRegistryStore& real = SystemRegistryStore();
    std::vector<RegValue> written;
    std::optional<RegKeyHandle> OpenKey(RegRoot root, const std::string& path, bool create) override
    {
        return real.OpenKey(root, path, create);
    }
    std::optional<RegValue> QueryValue(RegKeyHandle key, const std::string& name) override
    {
        return real.QueryValue(key, name);
    }
    bool SetValue(RegKeyHandle key, const std::string& name, std::uint32_t type,
                  std::string_view data) override
    {
        // The window's other settings pass through this store as well, so writes are filtered by
        // the logon entry's name. The data is copied by length, which keeps a zero byte at its
        // end, and it is noted before the real store can refuse it.
        if (name == "Pictoday")
            written.push_back({type, std::string(data)});
        return real.SetValue(key, name, type, data);
    }
    bool DeleteValue(RegKeyHandle key, const std::string& name) override
    {
        return real.DeleteValue(key, name);
    }
    void CloseKey(RegKeyHandle key) override { real.CloseKey(key); }
};

} // namespace

// The store on this system would start a bare path as well; the value itself
// must hold the path in quotes, which keeps a folder with a space in one
// piece where the value is a command line.
TEST_F(Desktop, AutoRunEntersTheProgramsPathInQuotes)
{
    LogonValueWitness registry;
    form = std::make_unique<TMainForm>(Services("my dir/pictoday", &witness, nullptr, &registry));
    // Releases the button without a click, so the click below is a press and the single write
    // comes from it.
    form->OptionsAutorun->setChecked(false);
    QTest::mouseClick(form->OptionsAutorun, Qt::LeftButton);
    ASSERT_EQ(registry.written.size(), 1u);
    EXPECT_EQ(registry.written[0].type, REG_SZ);
    // The stored text includes its closing zero. It is added as a character, since a zero inside a
    // string literal would end the literal early and be lost.
    EXPECT_EQ(registry.written[0].data, std::string("\"") + tmp / "my dir/pictoday" + "\"" + '\0');
}

TEST_F(Desktop, AutoRunWithoutTheRightToWriteReportsOnPressOnly)
{
    MakeLogonEntriesUnwritable(tmp.Dir()); // as good as no rights, even as root
    Start();
    QTest::mouseClick(form->OptionsAutorun, Qt::LeftButton); // release says nothing
    EXPECT_FALSE(form->OptionsAutorun->isChecked());
    EXPECT_TRUE(box.shown.empty());
    QTest::mouseClick(form->OptionsAutorun, Qt::LeftButton);
    // The failed write does not undo the press, so the button can show "on" while no logon entry
    // exists.
    EXPECT_TRUE(form->OptionsAutorun->isChecked()) << "the toggle stays pressed";
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Failed to set data for 'Pictoday'");
    EXPECT_EQ(box.shown[0].caption, "Pictoday");
}

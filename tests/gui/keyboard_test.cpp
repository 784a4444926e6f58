#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "Doubles.h"
#include "MainWindowTest.h"
#include "SettingsPlace.h"
#include "TempDir.h"
#include "app/MainUnit.h"
#include "widgets/MonthCalendar.h"
#include "widgets/OvalButton.h"
#include "widgets/RadioGroup.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

class Keyboard : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        clock.local = LocalMoment{local_days{year{2004} / 3 / 5}} + 12h;
        clock.utc = UtcMoment{sys_days{year{2004} / 3 / 5}} + 11h;
        std::filesystem::create_directory(tmp / "data");
        WriteBytes(tmp / "data/shedule.dat",
                   "\r\n[05\\03\\2004]\r\nWall=/pics/fifth.bmp\r\nTile=1\r\n"
                   "\r\n[09\\03\\2004]\r\nWall=/pics/ninth.bmp\r\nTile=0\r\n");
        form = std::make_unique<TMainForm>(Services());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }
    static void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(Focus(), Qt::Key(key), modifiers);
    }
    QWidget* CalendarGrid() const { return form->Calendar1->findChild<QTableView*>(); }
};

} // namespace

// The edit, the display choice, the toolbar and the calendar in that order,
// then the buttons the mouse presses; each of them once, whatever is
// checked; and back round to the edit.
TEST_F(Keyboard, TabKeepsTheOrderedControlsFirstThenVisitsTheOtherButtons)
{
    for (int mode : {1, 0, -1}) {
        SCOPED_TRACE(mode);
        form->DisplayGroup->SetItemIndex(mode);
        form->BMPEdit->setFocus(Qt::TabFocusReason);
        QRadioButton* choice = form->DisplayGroup->Item(mode == 1 ? 1 : 0);
        const std::vector<QWidget*> expected = {
            choice,         form->ToolButton1, CalendarGrid(), form->BrowseButton,
            form->UpButton, form->ApplyButton, form->BMPEdit};
        for (QWidget* next : expected) {
            Key(Qt::Key_Tab);
            ASSERT_EQ(Focus(), next) << Focus()->metaObject()->className();
        }
        for (auto at = expected.rbegin() + 1; at != expected.rend(); ++at) {
            Key(Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(Focus(), *at) << Focus()->metaObject()->className();
        }
    }
}

TEST_F(Keyboard, ToolbarArrowsMoveAndTabComesBackToTheButtonLeft)
{
    const std::vector<QToolButton*> buttons = {
        form->ToolButton1,    form->ToolButton2, form->ToolButton4, form->ToolButton6,
        form->OptionsAutorun, form->ToolButton8, form->AboutButton};
    form->ToolButton1->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i <= buttons.size(); ++i) {
        Key(Qt::Key_Right);
        ASSERT_EQ(Focus(), buttons[i % buttons.size()]) << i; // round at the end
    }
    Key(Qt::Key_Left);
    EXPECT_EQ(Focus(), form->AboutButton);
    Key(Qt::Key_Home);
    EXPECT_EQ(Focus(), form->ToolButton1);
    Key(Qt::Key_End);
    EXPECT_EQ(Focus(), form->AboutButton);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(Focus(), form->OptionsAutorun);

    // Still one stop: out and back in lands on the button left.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), CalendarGrid());
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), form->OptionsAutorun);
}

// Space and Return press what has the focus; a checked button turns.
TEST_F(Keyboard, SpaceAndReturnPressTheFocusedButton)
{
    ASSERT_TRUE(form->OptionsAutorun->isChecked());
    form->OptionsAutorun->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    EXPECT_FALSE(form->OptionsAutorun->isChecked());
    EXPECT_FALSE(LogonEntryExists(tmp.Dir()));
    Key(Qt::Key_Return);
    EXPECT_TRUE(form->OptionsAutorun->isChecked());
    EXPECT_TRUE(LogonEntryExists(tmp.Dir()));

    // Update stores the edit under the day, Apply applies it; both from
    // Space and from Return, as the mouse would.
    form->BMPEdit->setText(QStringLiteral("/pics/typed.bmp"));
    for (int key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        const auto applied = wallpaper.calls.size();
        form->UpButton->setFocus(Qt::TabFocusReason);
        Key(key);
        QTest::qWait(200); // Return presses the button visibly, as a click
        EXPECT_NE(ReadBytes(tmp / "data/shedule.dat").find("Wall=/pics/typed.bmp"),
                  std::string::npos);
        form->ApplyButton->setFocus(Qt::TabFocusReason);
        Key(key);
        QTest::qWait(200);
        ASSERT_EQ(wallpaper.calls.size(), applied + 1);
        EXPECT_EQ(wallpaper.calls.back().path, "/pics/typed.bmp");
    }
}

// Pressing with the mouse leaves the keyboard where it was.
TEST_F(Keyboard, ClicksDoNotTakeTheFocus)
{
    form->BMPEdit->setFocus(Qt::TabFocusReason);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             form->OptionsAutorun, form->OptionsAutorun, form->BrowseButton, form->UpButton,
             form->ApplyButton}) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(Focus(), form->BMPEdit) << button->metaObject()->className();
    }
}

// Return on a day shows it, as a click does; moving alone does not.
TEST_F(Keyboard, ReturnOnADayShowsItsEntry)
{
    ASSERT_EQ(form->BMPEdit->text(), "/pics/fifth.bmp");
    CalendarGrid()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(form->Calendar1->selectedDate(), QDate(2004, 3, 9));
    EXPECT_EQ(form->BMPEdit->text(), "/pics/fifth.bmp");
    Key(Qt::Key_Return);
    EXPECT_EQ(form->BMPEdit->text(), "/pics/ninth.bmp");
    EXPECT_EQ(form->DisplayGroup->ItemIndex(), 0);
    EXPECT_EQ(form->WallBox->title(), "Wallpaper of 09\\03\\2004");
}

// The display choice is one group of radio buttons: the arrows choose, and
// "none chosen" is still possible.
TEST_F(Keyboard, ArrowsChooseTheDisplayAndNoneStaysPossible)
{
    TRadioGroup& group = *form->DisplayGroup;
    group.SetItemIndex(0);
    group.Item(0)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Right);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(Focus(), group.Item(1));
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_FALSE(group.Item(0)->isChecked() || group.Item(1)->isChecked());
    QTest::mouseClick(group.Item(0), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 0);
    QTest::mouseClick(group.Item(1), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_FALSE(group.Item(0)->isChecked());
    EXPECT_TRUE(group.Item(0)->autoExclusive() && group.Item(1)->autoExclusive());
}

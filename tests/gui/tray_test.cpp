/*
 * Drives the main window's tray behaviour through a fake notification area, so no real desktop
 * tray is needed. The fixture hands the fake to the form as a service; tests then minimise the
 * window, trigger menu actions or send pointer events, and compare the visibility of the form and
 * two extra windows with the expected state. Start has to come before any event, because it builds
 * the form and the windows. The last tests add a real message box inside a running event loop and
 * the selection window.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "TempDir.h"
#include "Doubles.h"
#include "MainWindowTest.h"
#include "app/QtMessageBox.h"
#include "app/MainUnit.h"
#include "app/Program.h"
#include "widgets/TrayIcon.h"
#include "platform/RegistryStore.h"
#include "selection/SelUnit.h"

using namespace pictoday;
using namespace pictoday::testing;

namespace {

// A notification area that records what the icon shows and lets the test
// play the pointer.
struct TrayAreaDouble final : ITrayArea {
    struct Popup {
        QMenu* menu;
        QPoint at;
    };
    // Set before Start when a test wants no notification area, so the form finds none from its
    // construction on.
    bool available = true;
    QIcon icon;
    QString toolTip;
    bool visible = false;
    int adds = 0;
    bool addedWhileAWindowWasShown = false;
    std::vector<Popup> popups;

    bool IsAvailable() const override { return available; }
    void SetIcon(const QIcon& i) override { icon = i; }
    void SetToolTip(const QString& text) override { toolTip = text; }
    void SetVisible(bool v) override
    {
        // Counts only the change from hidden to visible, so a repeated SetVisible(true) leaves
        // adds alone. The flag is combined with |=, so a hit from an earlier add is not lost.
        if (v && !visible) {
            ++adds;
            for (QWidget* w : QApplication::topLevelWidgets())
                addedWhileAWindowWasShown |= w->isVisible();
        }
        visible = v;
    }
    void PopupMenu(QMenu* menu, const QPoint& at) override { popups.push_back({menu, at}); }
    void Send(TrayMouse action, QPoint at = {}) { OnMouse(action, at); }
};

enum class State { Shown, InTray };
enum class Event { Minimise, ShowItem, HideItem, DoubleClick, LeftClick, MiddleClick, Activate };

// Labels an event in failure traces; the two menu events carry their menu captions.
const char* Name(Event e)
{
    switch (e) {
    case Event::Minimise:
        return "minimise";
    case Event::ShowItem:
        return "&Show window";
    case Event::HideItem:
        return "&Hide window";
    case Event::DoubleClick:
        return "double-click";
    case Event::LeftClick:
        return "single click";
    case Event::MiddleClick:
        return "middle click";
    case Event::Activate:
        return "the host's activation";
    }
    return "?";
}

// The offscreen platform cannot raise windows and says so every time.
QtMessageHandler previousHandler = nullptr;
// Drops only the raise() warning and passes other messages to the handler saved in SetUpTestSuite,
// so real Qt warnings still appear.
void QuietAboutRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("does not support raise()")))
        previousHandler(type, context, message);
}

class Tray : public MainWindowTest {
protected:
    static void SetUpTestSuite() { previousHandler = qInstallMessageHandler(QuietAboutRaise); }
    static void TearDownTestSuite() { qInstallMessageHandler(previousHandler); }

    TrayAreaDouble area;
    // Another window of the program that is open, and one that is not.
    std::unique_ptr<QWidget> open, closed;

    // May be called repeatedly in one test, since each call replaces the form and both extra
    // windows. The closed window is created but not shown, which lets ExpectState check that a
    // restore does not reveal it.
    void Start(IMessageBox* messages = nullptr)
    {
        MainServices services = Services("pictoday", nullptr, messages);
        services.Tray = &area;
        form = std::make_unique<TMainForm>(services);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        open = std::make_unique<QWidget>();
        open->setWindowTitle(QStringLiteral("open"));
        open->show();
        closed = std::make_unique<QWidget>();
    }

    // The form must go while area still exists: form belongs to the base fixture, which outlives
    // this class's members, and its destruction still hides the icon in area. Tests that loop call
    // this themselves; the framework's later call then resets empty pointers, which is harmless.
    void TearDown() override
    {
        open.reset();
        closed.reset();
        form.reset();
    }

    void Run(Event e)
    {
        switch (e) {
        case Event::Minimise:
            // Adds the minimised flag to the current state, so other flags such as maximised are
            // kept.
            form->setWindowState(form->windowState() | Qt::WindowMinimized);
            break;
        case Event::ShowItem:
            form->ShowWindow1->trigger();
            break;
        case Event::HideItem:
            form->HideWindow1->trigger();
            break;
        case Event::DoubleClick:
            area.Send(TrayMouse::LeftDoubleClick);
            break;
        case Event::LeftClick:
            area.Send(TrayMouse::LeftClick);
            break;
        case Event::MiddleClick:
            area.Send(TrayMouse::MiddleClick);
            break;
        case Event::Activate:
            area.Send(TrayMouse::Activate);
            break;
        }
    }

    // Expects a freshly started form, which is already Shown. It checks the starting state too, so
    // a failure there is not mistaken for a fault of the event under test.
    void Reach(State s)
    {
        if (s == State::InTray)
            Run(Event::Minimise);
        ExpectState(s);
    }

    void ExpectState(State s)
    {
        const bool shown = s == State::Shown;
        EXPECT_EQ(form->isVisible(), shown);
        EXPECT_EQ(form->TrayIcon1->ApplicationMinimized(), !shown);
        EXPECT_EQ(open->isVisible(), shown);
        EXPECT_FALSE(closed->isVisible());
        if (shown) {
            EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
        }
        // The icon stays in the area in both states; it does not come and go with minimising.
        EXPECT_TRUE(area.visible);
    }
};

} // namespace

TEST_F(Tray, IconIsSetUpBeforeTheWindowIsShown)
{
    Start();
    EXPECT_EQ(area.toolTip, "Pictoday");
    EXPECT_FALSE(area.icon.isNull());
    EXPECT_EQ(area.adds, 1);
    EXPECT_FALSE(area.addedWhileAWindowWasShown);
    EXPECT_EQ(form->TrayIcon1->PopupMenu(), form->TrayPopMenu);
    EXPECT_EQ(form->TrayPopMenu->defaultAction(), form->ShowWindow1);
    EXPECT_TRUE(form->ShowWindow1->font().bold());
}

TEST_F(Tray, StateTable)
{
    using enum State;
    // Events that do not apply leave the state as it is: hiding from the tray stays InTray, and
    // showing a shown window stays Shown.
    const struct {
        State from;
        Event event;
        State to;
    } rows[] = {
        {Shown, Event::Minimise, InTray},     {Shown, Event::HideItem, InTray},
        {InTray, Event::ShowItem, Shown},     {InTray, Event::DoubleClick, Shown},
        {Shown, Event::ShowItem, Shown},      {Shown, Event::DoubleClick, Shown},
        {InTray, Event::HideItem, InTray},    {InTray, Event::LeftClick, InTray},
        {InTray, Event::MiddleClick, InTray}, {Shown, Event::LeftClick, Shown},
        {InTray, Event::Activate, Shown},     {Shown, Event::Activate, Shown},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.from == Shown ? "Shown" : "In the tray") + " + " +
                     Name(row.event));
        Start();
        Reach(row.from);
        Run(row.event);
        ExpectState(row.to);
        // The area is shared by all rows, so one popup in an earlier row would fail every later
        // one.
        EXPECT_TRUE(area.popups.empty());
        TearDown();
    }
}

TEST_F(Tray, ExitEndsTheProgramFromEitherStateAndTheIconGoes)
{
    for (const State from : {State::Shown, State::InTray}) {
        SCOPED_TRACE(from == State::Shown ? "Shown" : "In the tray");
        Start();
        Reach(from);
        form->Exit1->trigger();
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(area.visible); // until the window is destroyed
        // Exit only hides the form, so the test destroys it here to see the icon removed.
        form.reset();
        EXPECT_FALSE(area.visible);
        TearDown();
    }
}

TEST_F(Tray, RightButtonOpensTheMenuAtThePointer)
{
    Start();
    area.Send(TrayMouse::RightPress, {1250, 12});
    ASSERT_EQ(area.popups.size(), 1u);
    EXPECT_EQ(area.popups[0].menu, form->TrayPopMenu);
    EXPECT_EQ(area.popups[0].at, QPoint(1250, 12));
    ExpectState(State::Shown);

    Run(Event::Minimise);
    area.Send(TrayMouse::RightPress, {3, 4});
    // Popups accumulate, so the second press is entry 1 and the total is 2.
    ASSERT_EQ(area.popups.size(), 2u);
    EXPECT_EQ(area.popups[1].at, QPoint(3, 4));
    ExpectState(State::InTray);
}

TEST_F(Tray, WithoutANotificationAreaMinimisingIsAnOrdinaryMinimise)
{
    area.available = false;
    Start();
    Run(Event::Minimise);
    // Qt still reports a minimised window as visible, so this tells an ordinary minimise from
    // hiding to the tray.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(form->TrayIcon1->ApplicationMinimized());
    EXPECT_TRUE(open->isVisible());
}

TEST_F(Tray, WhileAModalWindowIsUpMinimisingKeepsItShowing)
{
    Start();
    QDialog modal(form.get());
    modal.setModal(true);
    // show() returns at once, unlike exec(), so the test can minimise while the dialog is up.
    modal.show();
    Run(Event::Minimise);
    EXPECT_TRUE(modal.isVisible());
    EXPECT_FALSE(form->TrayIcon1->ApplicationMinimized());
}

TEST(TrayIcon, HintIsCutTo127Characters)
{
    // The cases straddle the limit: 127 characters pass whole, while 128 lose one.
    const struct {
        qsizetype length;
        qsizetype shown;
    } cases[] = {{8, 8}, {127, 127}, {128, 127}, {400, 127}};
    QWidget main;
    TrayAreaDouble area;
    TTrayIcon icon(&main, &area);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const QString hint(c.length, QChar('h'));
        icon.SetHint(hint);
        // Hint() returns the full text; only what reaches the area is cut.
        EXPECT_EQ(icon.Hint(), hint);
        EXPECT_EQ(area.toolTip, hint.left(c.shown));
    }
}

// The error box of a failed exit is the only window on screen while the main
// window is in the tray; dismissing it must not end the program.
TEST_F(Tray, ExitFromTheTrayWithAnUnwritableStoreReportsAndGoesOnRunning)
{
    QtMessageBox realBox;
    Start(&realBox);
    Reach(State::InTray);
    // Done after Start, because the start-up Apply also writes to the store and would raise its
    // own error box before the dismiss timer exists.
    MakeSettingsUnwritable();

    QString shownText;
    // Starts non-null, so the later nullptr check proves that the timer found a box.
    QWidget* shownParent = form.get();
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        dismiss.stop();
        // Text and parent are read before the click, which closes the box.
        shownText = box->text();
        shownParent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    dismiss.start(10);
    // Ends the loop only if nothing else has: the program's own end would
    // return 0 before it.
    constexpr int kStillRunning = 7;
    // Runs once exec() has started, so the exit happens inside the loop. The 300 ms begin when
    // trigger() returns, leaving time for an unwanted quit to arrive first.
    QTimer::singleShot(0, form.get(), [&] {
        form->Exit1->trigger();
        QTimer::singleShot(300, [] { QApplication::exit(kStillRunning); });
    });
    EXPECT_EQ(QApplication::exec(), kStillRunning) << "the program ended after the error box";
    EXPECT_EQ(shownText, "Failed to set data for 'top'");
    EXPECT_EQ(shownParent, nullptr);
    ExpectState(State::InTray);
}

TEST_F(Tray, BackFromTheTrayTheSelectionWindowStaysWhereTheUserMovedIt)
{
    Start();
    TSelectionForm selection(*form, {fs, random, box, screen, SystemRegistryStore(), "Pictoday"});
    ConnectWindows(*form, &selection, nullptr);
    form->ToolButton2->click();
    const QPoint beside(form->x() + form->frameGeometry().width(), form->y());
    EXPECT_EQ(selection.pos(), beside);
    // Differs from the spot beside the main window, so any repositioning on return would show.
    const QPoint moved(600, 400);
    selection.move(moved);
    for (const Event back : {Event::ShowItem, Event::DoubleClick, Event::Activate}) {
        SCOPED_TRACE(Name(back));
        Run(Event::Minimise);
        EXPECT_FALSE(selection.isVisible());
        Run(back);
        EXPECT_TRUE(selection.isVisible());
        EXPECT_EQ(selection.pos(), moved);
    }
    // Opened again from hidden, it goes beside the main window again.
    selection.close();
    form->ToolButton2->click();
    EXPECT_EQ(selection.pos(), beside);
    // The selection window is a local and dies before the form, so the link is cut first.
    ConnectWindows(*form, nullptr, nullptr);
}

/*
 * Tests the About window, its link labels, the path of the help file and the main window's buttons
 * that lead to them. A recording double stands in for the shell, so nothing is launched and the
 * tests compare the targets and owners it collected. The label and window tests build the widgets
 * alone and send them events. The MainWindowInfo fixture puts one double behind both the main form
 * and the info window and connects the two, so that a click on a button runs the whole path. As
 * the info window is modal, whatever a test does while it is up is queued on a timer before the
 * click that opens it.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "TempDir.h"
#include "Doubles.h"
#include "MainWindowTest.h"
#include "app/HelpFile.h"
#include "app/MainUnit.h"
#include "app/ProgramIcon.h"
#include "app/Program.h"
#include "info/AboutTexts.h"
#include "info/InfoUnit.h"
#include "platform/RegistryStore.h"
#include "widgets/OvalButton.h"
#include "widgets/URLLabel.h"

using namespace pictoday;
using namespace pictoday::testing;

namespace {

// Records what the program asks the shell to open.
struct ShellOpenDouble final : IShellOpen {
    struct Request {
        std::string target;
        ShellOwner owner;
    };
    std::vector<Request> requests;
    void Open(const std::string& target, ShellOwner owner) override
    {
        requests.push_back({target, owner});
    }
};

void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(w, button, {}, w->rect().center());
}

// The colour the widget draws its text in.
QColor TextColour(const QWidget* w)
{
    // A widget draws its text in the role it has chosen, so the colour is looked up through that
    // role and not through a fixed one.
    return w->palette().color(w->foregroundRole());
}

} // namespace

TEST(LinkLabel, AClickOpensTheCaptionWithItsPrefixOnlyWhenItHasNone)
{
    using enum TURLType;
    const struct {
        const char* caption;
        TURLType type;
        const char* target;
    } cases[] = {
        {"www.pictoday.example", utHTTP, "http://www.pictoday.example"},
        {"http://www.pictoday.example", utHTTP, "http://www.pictoday.example"},
        {"HTTP://WWW.Pictoday.example", utHTTP, "HTTP://WWW.Pictoday.example"}, // case kept
        {"see Http://pictoday.example", utHTTP, "see Http://pictoday.example"}, // anywhere
        {"http:/pictoday.example", utHTTP, "http://http:/pictoday.example"},    // not quite
        {"ftp://pictoday.example", utHTTP, "http://ftp://pictoday.example"},    // other kind's
        {"", utHTTP, "http://"},
        {"ftp.pictoday.example", utFTP, "ftp://ftp.pictoday.example"},
        {"Ftp://ftp.pictoday.example", utFTP, "Ftp://ftp.pictoday.example"},
        {"support@pictoday.example", utMailTo, "mailto:support@pictoday.example"},
        {"MailTo:support@pictoday.example", utMailTo, "MailTo:support@pictoday.example"},
        {"mailto support@pictoday.example", utMailTo, "mailto:mailto support@pictoday.example"},
    };
    ShellOpenDouble shell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TURLLabel label(QString::fromLatin1(c.caption), c.type, shell);
        // The label is never shown, so it gets a size here for the click to land in.
        label.resize(200, 20);
        shell.requests.clear();
        Click(&label);
        ASSERT_EQ(shell.requests.size(), 1u);
        EXPECT_EQ(shell.requests[0].target, c.target);
        EXPECT_EQ(shell.requests[0].owner, ShellOwner::Desktop);
        EXPECT_EQ(URLTarget(c.caption, c.type), c.target);
    }
}

TEST(LinkLabel, OnlyALeftClickOverTheLabelOpens)
{
    ShellOpenDouble shell;
    TURLLabel label(QStringLiteral("www.pictoday.example"), TURLType::utHTTP, shell);
    label.resize(200, 20);
    Click(&label, Qt::RightButton);
    Click(&label, Qt::MiddleButton);
    QTest::mousePress(&label, Qt::LeftButton, {}, {5, 5});
    QTest::mouseRelease(&label, Qt::LeftButton, {}, {250, 5}); // dragged off first
    EXPECT_TRUE(shell.requests.empty());
    // Proves that the label does open on a proper click, so the empty list above comes from the
    // wrong buttons and from the release at x 250, outside the label's width of 200.
    Click(&label);
    EXPECT_EQ(shell.requests.size(), 1u);
}

TEST(LinkLabel, IsUnderlinedAndBlueOnlyUnderThePointer)
{
    ShellOpenDouble shell;
    TURLLabel label(QStringLiteral("support@pictoday.example"), TURLType::utMailTo, shell);
    TInfoForm info(shell); // and as it stands in the About window
    for (TURLLabel* link : {&label, info.URLLabel2}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(TextColour(link), QColor(Qt::black));
        // The events are sent by hand, since the labels are not shown and no real pointer moves
        // over them.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(link, &enter);
        EXPECT_EQ(TextColour(link), QColor(Qt::blue));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_EQ(TextColour(link), QColor(Qt::black));
    }
    // An address is shown as it is, never as markup.
    label.setText(QStringLiteral("<b>a</b>&b@pictoday.example"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    shell.requests.clear();
    label.resize(label.sizeHint());
    Click(&label);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].target, "mailto:<b>a</b>&b@pictoday.example");
}

TEST(InfoWindow, HasItsLayoutAndNoTextIsCutOff)
{
    ShellOpenDouble shell;
    TInfoForm form(shell, nullptr, ProgramIcon());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.windowTitle(), "Information");
    EXPECT_EQ(form.pos(), QPoint(233, 158));
    EXPECT_EQ(form.size(), QSize(297, 202));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(form.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(form.PageControl1->geometry(), QRect(0, 0, 297, 169));
    ASSERT_EQ(form.PageControl1->count(), 1);
    EXPECT_EQ(form.PageControl1->tabText(0), "About...");
    EXPECT_EQ(form.Panel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(form.Panel1->size(), form.TabSheet1->size());
    EXPECT_EQ(form.Panel1->backgroundRole(), QPalette::Base);

    EXPECT_EQ(form.Label1->text(), "Pictoday");
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_EQ(form.Label1->geometry(), QRect(16, 11, 209, 24));
    EXPECT_EQ(form.Label4->text(), kMakerNotice);
    EXPECT_EQ(form.URLLabel1->text(), kProductPage);
    EXPECT_EQ(form.URLLabel1->URLType(), TURLType::utHTTP);
    EXPECT_EQ(form.URLLabel2->text(), kMakerMail);
    EXPECT_EQ(form.URLLabel2->URLType(), TURLType::utMailTo);
    EXPECT_EQ(form.Image1->geometry(), QRect(243, 12, 32, 32));
    EXPECT_FALSE(form.Image1->pixmap().isNull());
    EXPECT_EQ(form.OvalButton1->text(), "Close");
    // Centred under the pages: (297 - 65) / 2 is 116, and the button runs from 174 to 199, between
    // the pages' end at 169 and the window's at 202.
    EXPECT_EQ(form.OvalButton1->geometry(), QRect(116, 174, 65, 25));
    EXPECT_EQ(form.OvalButton1->BevelWidth(), 2);

    // The casts give the list one element type, without which the loop could not deduce it from
    // QLabel and TURLLabel pointers.
    for (QLabel* label : {form.Label1, form.Label4, static_cast<QLabel*>(form.URLLabel1),
                          static_cast<QLabel*>(form.URLLabel2)}) {
        SCOPED_TRACE(label->text().toStdString());
        // The size hint is the room the text asks for, so a narrower label would cut it off; for
        // the height, one line of the font is enough.
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_GE(label->height(), label->fontMetrics().height());
        EXPECT_TRUE(form.Panel1->contentsRect().contains(label->geometry()));
    }
    for (TURLLabel* link : {form.URLLabel1, form.URLLabel2})
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

TEST(InfoWindow, LinksOpenTheProductPageAndTheMailAddress)
{
    ShellOpenDouble shell;
    TInfoForm form(shell);
    Click(form.URLLabel1);
    Click(form.URLLabel2);
    ASSERT_EQ(shell.requests.size(), 2u);
    EXPECT_EQ(shell.requests[0].target, std::string("http://") + kProductPage);
    EXPECT_EQ(shell.requests[1].target, std::string("mailto:") + kMakerMail);
}

TEST(HelpFile, PathIsTheProgramFolderThenASeparatorAndTheName)
{
    // The folder keeps its trailing separator and another is added, hence the doubled one:
    // "/opt/pictoday/" + "/" + "help.chm". The separator is an argument, so both path styles can
    // be checked on one system.
    const struct {
        const char* executable;
        char separator;
        const char* help;
    } cases[] = {
        {"/opt/pictoday/pictoday", '/', "/opt/pictoday//help.chm"},
        {"/pictoday", '/', "//help.chm"},
        {"/home/a b/$x [1]/pictoday", '/', "/home/a b/$x [1]//help.chm"},
        {"c:\\Program Files\\Pictoday\\Pictoday.exe", '\\',
         "c:\\Program Files\\Pictoday\\\\help.chm"},
        {"c:\\Pictoday.exe", '\\', "c:\\\\help.chm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(HelpFilePath(c.executable, c.separator), c.help);
    }
}

namespace {

class MainWindowInfo : public MainWindowTest {
protected:
    ShellOpenDouble shell;
    // Destroyed before the main form it is built on, as members of a derived fixture go before
    // those of its base.
    std::unique_ptr<TInfoForm> info;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        MainServices services = Services();
        // Set before the form is built, so that the form and the info window report to the same
        // double.
        services.Shell = &shell;
        form = std::make_unique<TMainForm>(services);
        info = std::make_unique<TInfoForm>(shell, form.get());
        ConnectWindows(*form, nullptr, info.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Clicks "About" and, once the window is up, runs `whileShown` and then
    // clicks "Close".
    void About(const std::function<void()>& whileShown)
    {
        bool ran = false;
        // Queued before the click, because the click does not return until the window is closed;
        // the timer fires inside the modal loop. The locals captured by reference are therefore
        // still alive when it runs.
        QTimer::singleShot(0, info.get(), [&] {
            ran = true;
            whileShown();
            // Ends the modal loop; without it the click on the About button would not return.
            Click(info->OvalButton1);
        });
        Click(form->AboutButton);
        // Still false if the click came back without an event loop having run; the checks in
        // whileShown would then have been silently left out.
        EXPECT_TRUE(ran);
    }
};

} // namespace

TEST_F(MainWindowInfo, HelpAsksTheShellForHelpChmBesideTheProgramEachTime)
{
    Click(form->ToolButton8);
    Click(form->ToolButton8);
    ASSERT_EQ(shell.requests.size(), 2u);
    for (const auto& request : shell.requests) {
        EXPECT_EQ(request.target, tmp.Dir() + "/help.chm");
        EXPECT_EQ(request.owner, ShellOwner::Application);
    }
    // The file is missing; that is the shell's to say.
    EXPECT_TRUE(AppMessages().shown.empty());
}

TEST_F(MainWindowInfo, AboutShowsTheFirstPageModallyUntilCloseThenAgainUnchanged)
{
    // With a single page the index would be 0 anyway; a second one, made current, shows that
    // opening goes back to the first. The tab widget takes ownership of the page.
    auto* extra = new QWidget;
    info->PageControl1->addTab(extra, QStringLiteral("Other"));
    info->PageControl1->setCurrentIndex(1);

    About([&] {
        EXPECT_TRUE(info->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), info.get());
        EXPECT_EQ(info->PageControl1->currentIndex(), 0);
        // Leaves the second page current for the next showing to undo.
        info->PageControl1->setCurrentIndex(1);
    });
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(info->result(), mrAbort);

    About([&] {
        EXPECT_TRUE(info->isVisible());
        EXPECT_EQ(info->PageControl1->currentIndex(), 0);
        EXPECT_EQ(info->URLLabel1->text(), kProductPage);
    });
    EXPECT_FALSE(info->isVisible());
    EXPECT_TRUE(shell.requests.empty());
}

// Nothing traps the keyboard: Escape, also from the page, and a close the
// window manager asks for end the window as "Close" does.
TEST_F(MainWindowInfo, EscapeAndTheWindowManagersCloseEndItAsCloseDoes)
{
    const struct {
        const char* what;
        std::function<void()> act;
    } ways[] = {
        {"Escape", [&] { QTest::keyClick(info.get(), Qt::Key_Escape); }},
        {"Escape on the page", [&] { QTest::keyClick(info->PageControl1, Qt::Key_Escape); }},
        {"a close from the window manager", [&] { info->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        bool shown = false, stuck = false;
        // Like About(), but "Close" is clicked only as a way out, since the act under test should
        // have ended the window by then.
        QTimer::singleShot(0, info.get(), [&] {
            shown = info->isVisible() && QApplication::activeModalWidget() == info.get();
            way.act();
            // Still up: "Close" gets the test out.
            stuck = info->isVisible();
            if (stuck)
                Click(info->OvalButton1);
        });
        Click(form->AboutButton);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(stuck) << "the window kept the keyboard";
        EXPECT_FALSE(info->isVisible());
        // The same result as after "Close", so the caller cannot tell the ways apart.
        EXPECT_EQ(info->result(), mrAbort);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(shell.requests.empty());
}

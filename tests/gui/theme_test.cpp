// The program's font under a platform theme that brings fonts of its own
// (qt6ct with its default settings: a larger general font, set once the
// event loop runs). A program of its own: the theme is chosen when the
// application object is made.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "Doubles.h"
#include "MainWindowTest.h"
#include "SettingsPlace.h"
#include "app/Application.h"
#include "app/MainUnit.h"
#include "app/Program.h"
#include "info/InfoUnit.h"
#include "selection/SelUnit.h"

namespace pictoday::testing {
RecordingMessageBox& AppMessages()
{
    static RecordingMessageBox box;
    return box;
}
} // namespace pictoday::testing

using namespace pictoday;
using namespace pictoday::testing;

namespace {

QFont programFont; // as the application object chose it

struct NoShell final : IShellOpen {
    void Open(const std::string&, ShellOwner) override {}
};

class Theme : public MainWindowTest {};

} // namespace

TEST_F(Theme, EveryWidgetOfEveryWindowKeepsTheProgramsFont)
{
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platformthemes/libqt6ct.so");
    if (!QFile::exists(plugin))
        GTEST_SKIP() << "no qt6ct theme (scripts/install-deps --test)";
    form = std::make_unique<TMainForm>(Services());
    NoShell shell;
    TSelectionForm selection(*form, {fs, random, box, screen, SystemRegistryStore(), "Pictoday"});
    TInfoForm info(shell, form.get());
    for (QWidget* window : std::initializer_list<QWidget*>{form.get(), &selection, &info})
        window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::qWait(100); // the theme applies its settings from the event loop

    // The theme's own is 12 points.
    ASSERT_EQ(programFont.pointSize(), 8);
    EXPECT_EQ(QApplication::font(), programFont);
    const QFontInfo want(programFont);
    for (QWidget* window : std::initializer_list<QWidget*>{form.get(), &selection, &info}) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // The program's name in the About window is drawn larger on purpose.
            if (widget == static_cast<QWidget*>(info.Label1))
                continue;
            const QFontInfo got(widget->font());
            EXPECT_EQ(got.family(), want.family()) << widget->metaObject()->className();
            EXPECT_EQ(got.pixelSize(), want.pixelSize())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString()
                << " in " << window->windowTitle().toStdString();
        }
    }
}

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    SetEnvironment("QT_QPA_PLATFORMTHEME", "qt6ct");
    ::testing::InitGoogleTest(&argc, argv);
    QtScreenCursor screen;
    TApplication app(argc, argv, AppMessages(), screen);
    app.SetTitle("Pictoday");
    programFont = QApplication::font();
    return RUN_ALL_TESTS();
}

// The open dialog as the user meets it: a name typed and Return.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "app/QtFileChooser.h"
#include "platform/Folders.h"
#include "widgets/Text.h"

using namespace pictoday;

namespace {

// Types the path into the dialog once it shows and presses Return.
void AnswerDialogWith(QTimer& answer, const std::string& path)
{
    QObject::connect(&answer, &QTimer::timeout, [&answer, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name || !dialog->isVisible())
            return;
        answer.stop();
        name->setText(FromSystem(path));
        QTest::keyClick(name, Qt::Key_Return);
    });
    answer.start(10);
}

} // namespace

// The chosen file comes back in the system's own form, the one the
// schedule and the settings hold: on Windows with "\" between the parts.
TEST(FileChooser, GivesTheChosenFileInTheSystemsOwnForm)
{
    TempDir tmp;
    const char separator = SystemFolderStyle().Separator;
    std::string folder = tmp.Dir();
    for (char& c : folder)
        if (c == '/' || c == '\\')
            c = separator;
    std::filesystem::create_directory(folder + "probe");
    const std::string file = folder + "probe" + separator + "plain.bmp";
    WriteBytes(file, "BM");

    QTimer answer;
    AnswerDialogWith(answer, file);
    QtFileChooser chooser;
    const auto chosen = chooser.Execute({"Select a bitmap file...",
                                         {{"Bitmap files (*.bmp)", "*.bmp"}, {"All files", "*"}},
                                         "bmp",
                                         true});
    ASSERT_TRUE(chosen.has_value()) << "the dialog was cancelled";
    EXPECT_EQ(*chosen, file);
}

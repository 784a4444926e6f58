// The idle peer with the main window's widgets, built from stock Qt classes
// with nothing of the program's own behind them: a row of tool buttons with
// the same 16x16 pictures, a calendar set up and styled as the program sets it up, a group
// box (same style sheet) with a label, a line edit, a browse button, two radio
// buttons and a button, a second button, and a tray icon with the same menu.
// Minimising hides the window behind the icon, as the program does. What the
// program holds beyond this is its own: the other two windows, the engine,
// the day watch, the wallpaper back end.
#include <QApplication>
#include <QCalendarWidget>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "app/ProgramIcon.h"
#include "app/ToolBarPictures.h"
#include "tray_window.h"
#include "widgets/ApplicationStyle.h"

namespace {

class Window : public TrayWindow {
public:
    Window()
    {
        setWindowTitle(QStringLiteral("Widgets tray window"));
        setFixedSize(436, 195);
        setWindowIcon(pictoday::ProgramIcon());

        const std::vector<QIcon> pictures = pictoday::MakeImageList1();
        // Flat 16x16 tool buttons in a row, as the program's toolbar lays
        // them (a QToolBar would also look up its extension arrow in the icon
        // theme, which loads the image plugins).
        const char* names[] = {"Exit", "Wallpaper selection", "Shedule", "Trash", "Help", "About"};
        const int pictureOf[] = {0, 1, 2, 3, 7, 4, 5};
        int x = 4;
        for (int i = 0; i < 7; ++i) {
            auto* button = new QToolButton(this);
            button->setIcon(pictures[pictureOf[i]]);
            button->setIconSize(QSize(16, 16));
            button->setToolTip(i == 4 ? QStringLiteral("Auto-Run")
                                      : QString::fromLatin1(names[i < 4 ? i : i - 1]));
            button->setAutoRaise(true);
            button->setGeometry(x, 2, 23, 22);
            x += (i == 0 || i == 3) ? 23 + 17 : (i == 2 ? 23 + 8 : 23);
            if (i == 4) {
                button->setCheckable(true);
                button->setChecked(true);
            }
        }

        auto* calendar = new QCalendarWidget(this);
        calendar->setGeometry(5, 32, 190, 162);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setGridVisible(false);
        calendar->setFirstDayOfWeek(QLocale().firstDayOfWeek());
        calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        calendar->setSelectedDate(QDate::currentDate());

        auto* box = new QGroupBox(QStringLiteral(" Wallpaper : "), this);
        box->setGeometry(202, 36, 230, 112);
        box->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
        auto* label = new QLabel(QStringLiteral("File name :"), box);
        label->move(11, 17);
        label->adjustSize();
        (new QLineEdit(box))->setGeometry(7, 34, 186, 21);
        auto* browse = new QToolButton(box);
        browse->setText(QStringLiteral("..."));
        browse->setAutoRaise(true);
        browse->setGeometry(199, 33, 23, 23);
        auto* display = new QGroupBox(QStringLiteral("Display"), box);
        display->setGeometry(7, 60, 138, 44);
        auto* centred = new QRadioButton(QStringLiteral("Centered"), display);
        centred->setGeometry(8, 18, 62, 20);
        centred->setChecked(true);
        (new QRadioButton(QStringLiteral("Tile"), display))->setGeometry(72, 18, 60, 20);
        (new QPushButton(QStringLiteral("Update"), box))->setGeometry(152, 70, 70, 30);
        (new QPushButton(QStringLiteral("Apply"), this))->setGeometry(356, 158, 70, 30);

        QAction* show =
            menu_.addAction(QStringLiteral("&Show window"), this, [this] { showNormal(); });
        QFont bold = show->font();
        bold.setBold(true);
        show->setFont(bold);
        menu_.setDefaultAction(show);
        menu_.addAction(QStringLiteral("&Hide window"), this, [this] { hide(); });
        menu_.addSeparator();
        menu_.addAction(QStringLiteral("E&xit"), qApp, &QApplication::quit);
        ShowTrayIcon(pictoday::ProgramIcon(), QStringLiteral("Widgets"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.setStyle(new pictoday::TApplicationStyle(app.style()->name()));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    if (QFontInfo(font).family() != QLatin1String("MS Sans Serif")) {
        font = QApplication::font();
        font.setPointSize(8);
    }
    QApplication::setFont(font);
    Window window;
    window.move(326, 129);
    window.show();
    return app.exec();
}

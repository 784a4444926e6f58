// The calendar inside its 190 x 162 of the main window, read from its
// pixels: the navigation bar, the day names and six week rows of seven
// days, each day of a month that needs the sixth row drawn whole in its
// column, whatever the font's metrics.
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

#include "MainWindowTest.h"
#include "widgets/MonthCalendar.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

// The first month from January 2027 whose days reach into a sixth week
// row when weeks start on `first`.
QDate SixWeekMonth(Qt::DayOfWeek first)
{
    for (QDate month(2027, 1, 1);; month = month.addMonths(1)) {
        const int lead = (month.dayOfWeek() - first + 7) % 7;
        if (lead + month.daysInMonth() > 35)
            return month;
    }
}

bool Differs(QRgb a, QRgb b)
{
    constexpr int kInk = 40;
    return std::abs(qRed(a) - qRed(b)) > kInk || std::abs(qGreen(a) - qGreen(b)) > kInk ||
           std::abs(qBlue(a) - qBlue(b)) > kInk;
}

// The box of the pixels in the area that stand out from its commonest
// colour, its background.
QRect Ink(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most)
            std::tie(background, most) = std::pair(colour, count);
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Differs(image.pixel(x, y), background))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The ink of the text drawn alone, black on white, in the font.
QSize TextInk(const QString& text, const QFont& font)
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    return Ink(image, image.rect()).size();
}

class Calendar : public MainWindowTest {
protected:
    void Start()
    {
        // Today and the selected day lie well away from the month looked at.
        clock.local = LocalMoment{local_days{year{2031} / 6 / 15}} + 12h;
        clock.utc = UtcMoment{sys_days{year{2031} / 6 / 15}} + 12h;
        form = std::make_unique<TMainForm>(Services());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
};

struct FontCase {
    const char* what;
    int pointSize; // 0: the program's
    int spacing;   // pixels added after each character
};

} // namespace

TEST_F(Calendar, ShowsEveryDayOfASixWeekMonthInItsColumnWhateverTheFont)
{
    Start();
    TMonthCalendar& calendar = *form->Calendar1;
    ASSERT_EQ(calendar.geometry(), QRect(5, 32, 190, 162));
    const QTableView* view = calendar.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const QDate month = SixWeekMonth(calendar.firstDayOfWeek());
    const int lead = (month.dayOfWeek() - calendar.firstDayOfWeek() + 7) % 7;
    calendar.setCurrentPage(month.year(), month.month());
    // No focus frame on the day the page change made current.
    form->BMPEdit->setFocus();

    const FontCase cases[] = {{"the program's font", 0, 0},
                              {"the program's font at 14 pt", 14, 0},
                              {"the program's font spaced out", 0, 3}};
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFont font = QApplication::font();
        if (c.pointSize)
            font.setPointSize(c.pointSize);
        if (c.spacing)
            font.setLetterSpacing(QFont::AbsoluteSpacing, c.spacing);
        calendar.setFont(c.pointSize || c.spacing ? font : QFont());
        QTest::qWait(0);
        ASSERT_EQ(calendar.size(), QSize(190, 162)) << "the calendar kept its size";

        // The navigation bar's buttons inside the calendar.
        for (const QToolButton* button : calendar.findChildren<QToolButton*>()) {
            if (!button->isVisibleTo(&calendar))
                continue;
            const QRect place(button->mapTo(&calendar, QPoint()), button->size());
            EXPECT_TRUE(calendar.rect().contains(place))
                << button->objectName().toStdString() << " at " << place.x() << "," << place.y()
                << " " << place.width() << "x" << place.height();
        }

        const QImage image = calendar.grab().toImage();
        ASSERT_EQ(image.size(), calendar.size()) << "one pixel per pixel";
        // Seven equal columns across, seven equal rows below the navigation
        // bar: the day names, then six weeks.
        const int top = view->mapTo(&calendar, QPoint()).y();
        const int width = calendar.width(), height = calendar.height() - top;
        const auto slot = [&](int row, int column) {
            const int x0 = column * width / 7, x1 = (column + 1) * width / 7;
            const int y0 = top + row * height / 7, y1 = top + (row + 1) * height / 7;
            return QRect(x0, y0, x1 - x0, y1 - y0);
        };
        for (int column = 0; column < 7; ++column) {
            const QRect name = Ink(image, slot(0, column));
            EXPECT_GE(name.height(), 5) << "no day name in column " << column;
        }
        const QFont cellFont = view->font();
        for (int day = 1; day <= month.daysInMonth(); ++day) {
            const int place = lead + day - 1;
            const QRect cell = slot(1 + place / 7, place % 7);
            const QRect ink = Ink(image, cell);
            const QSize whole = TextInk(QString::number(day), cellFont);
            EXPECT_GE(whole.height(), 6) << "day " << day << ": too small a font to read";
            EXPECT_TRUE(std::abs(ink.width() - whole.width()) <= 2 &&
                        std::abs(ink.height() - whole.height()) <= 2)
                << "day " << day << " in row " << 1 + place / 7 << ", column " << place % 7
                << ": ink " << ink.width() << "x" << ink.height() << " at " << ink.x() << ","
                << ink.y() << " in the cell " << cell.x() << "," << cell.y() << " " << cell.width()
                << "x" << cell.height() << ", the number alone " << whole.width() << "x"
                << whole.height();
        }
    }
}

#include "widgets/MonthCalendar.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

#include "widgets/Contrast.h"

namespace pictoday {

namespace {

// The parts of the calendar, by the names Qt gives them.
template <typename T = QWidget> T* Part(const QCalendarWidget* calendar, const char* name)
{
    return calendar->findChild<T*>(QLatin1String(name));
}

// Below this a day number is no longer read at a glance.
constexpr int kSmallestPixelSize = 7;

} // namespace

TMonthCalendar::TMonthCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setSelectionMode(QCalendarWidget::SingleSelection);
    setGridVisible(false);
    setFirstDayOfWeek(QLocale().firstDayOfWeek());
    // Seven columns in a small calendar: three-letter day names would be cut.
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // The rows and columns share the height and width there is, however
    // little; left to itself the grid keeps rows of the font's height plus
    // margins and columns of its widest glyph, and the last ones fall off.
    if (auto* view = findChild<QTableView*>()) {
        view->horizontalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setMinimumSectionSize(1);
    }
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        if (created_)
            RequestMonthInfo(year, month);
    });
    NameParts();
    ColourWeekends();
}

void TMonthCalendar::SetToday(const QDate& today)
{
    today_ = today;
    updateCells();
}

void TMonthCalendar::RequestMonthInfo(int year, int month)
{
    const QDate shown(year, month, 1);
    for (const QDate& m : {shown.addMonths(-1), shown, shown.addMonths(1)})
        emit GetMonthInfo(m.month());
}

void TMonthCalendar::showEvent(QShowEvent* event)
{
    QCalendarWidget::showEvent(event);
    if (!created_) {
        created_ = true;
        RequestMonthInfo(yearShown(), monthShown());
    }
}

bool TMonthCalendar::event(QEvent* event)
{
    const bool handled = QCalendarWidget::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LocaleChange:
    case QEvent::Resize:
        FitToSize();
        break;
    default:
        break;
    }
    return handled;
}

// The calendar's own font where the bar, the day names and six weeks fit
// in its size with it, else the largest smaller size of it that fits.
void TMonthCalendar::FitToSize()
{
    // What the fit depends on; a show brings the same again.
    const QString inputs = font().toString() + QString::number(width()) + 'x' +
                           QString::number(height()) + QString::number(quintptr(style()), 16) +
                           locale().name();
    if (fitting_ || inputs == fitted_)
        return;
    fitted_ = inputs;
    fitting_ = true;
    QFont font = this->font();
    UseFont(font);
    for (int size = QFontInfo(font).pixelSize() - 1; size >= kSmallestPixelSize && !Fits(font);
         --size) {
        font.setPixelSize(size);
        UseFont(font);
    }
    fitting_ = false;
}

// The parts take the font; with the calendar's own they inherit it, so
// that they follow it. Qt gave the month and the year a bold copy of the
// font of the moment they were made: bold alone, so that they follow too.
void TMonthCalendar::UseFont(const QFont& font)
{
    const QFont inherit = font == this->font() ? QFont() : font;
    for (const char* name : {"qt_calendar_calendarview", "qt_calendar_navigationbar"})
        if (QWidget* part = Part(this, name))
            part->setFont(inherit);
    QFont bold;
    bold.setBold(true);
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"})
        if (QWidget* part = Part(this, name))
            part->setFont(bold);
}

bool TMonthCalendar::Fits(const QFont& font) const
{
    const QFontMetrics metrics(font);
    QStyleOption option;
    option.initFrom(this);
    // What the cells' text keeps free on either side.
    const int margins = (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1) * 2;
    int cell = 0;
    for (int day = 1; day <= 31; ++day)
        cell = std::max(cell, metrics.horizontalAdvance(QString::number(day)));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        cell = std::max(cell, metrics.horizontalAdvance(locale().standaloneDayName(
                                  Qt::DayOfWeek(day), QLocale::NarrowFormat)));
    if (7 * (cell + margins) > width())
        return false;

    const QWidget* bar = Part(this, "qt_calendar_navigationbar");
    const auto* month = Part<QToolButton>(this, "qt_calendar_monthbutton");
    const auto* year = Part<QToolButton>(this, "qt_calendar_yearbutton");
    if (!bar || !month || !year || bar->isHidden())
        return 7 * metrics.height() <= height();
    // The bar as wide as the longest month's name makes it.
    const QFontMetrics bold(month->font());
    int longest = 0;
    for (int m = 1; m <= 12; ++m)
        longest = std::max(longest, bold.horizontalAdvance(locale().standaloneMonthName(m)));
    int barWidth = month->sizeHint().width() - bold.horizontalAdvance(month->text()) + longest +
                   year->sizeHint().width();
    for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"})
        if (const QWidget* arrow = Part(this, name))
            barWidth += arrow->sizeHint().width();
    return barWidth <= width() && bar->sizeHint().height() + 7 * metrics.height() <= height();
}

bool TMonthCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        watched->objectName() == QLatin1String("qt_calendar_calendarview")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const bool handled = QCalendarWidget::eventFilter(watched, event);
            emit Click();
            return handled;
        }
    }
    if (event->type() != QEvent::MouseButtonRelease || inRelease_)
        return QCalendarWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton ||
        !rect().contains(mapFromGlobal(mouse->globalPosition().toPoint())))
        return QCalendarWidget::eventFilter(watched, event);

    // Deliver the release first (through every filter, so the date cells
    // see it) and report the click once the calendar has taken the date.
    inRelease_ = true;
    try {
        QCoreApplication::sendEvent(watched, event);
    } catch (...) {
        inRelease_ = false;
        throw;
    }
    inRelease_ = false;
    emit Click();
    return true;
}

void TMonthCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    QCalendarWidget::paintCell(painter, rect, date);
    if (date != today_)
        return;
    // Red where it stands out from the day's background, selected or not.
    const QPalette& pal = palette();
    const QColor behind = pal.color(date == selectedDate() ? QPalette::Highlight : QPalette::Base);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Contrasting(QColor(200, 0, 0), {behind}, kMarkContrast), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRectF(rect).adjusted(1.5, 0.5, -1.5, -0.5));
    painter->restore();
}

void TMonthCalendar::changeEvent(QEvent* event)
{
    QCalendarWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ColourWeekends();
}

void TMonthCalendar::NameParts()
{
    setAccessibleName(QStringLiteral("Calendar"));
    const struct {
        const char* object;
        const char* name;
    } parts[] = {
        {"qt_calendar_prevmonth", "Previous month"},
        {"qt_calendar_nextmonth", "Next month"},
        {"qt_calendar_yearedit", "Year"},
    };
    for (const auto& part : parts)
        if (QWidget* widget = Part(this, part.object))
            widget->setAccessibleName(QLatin1String(part.name));
}

// The toolkit's weekend red reaches neither a light base (4:1) nor a dark one.
void TMonthCalendar::ColourWeekends()
{
    const QPalette& pal = palette();
    const QColor colour = Contrasting(
        Qt::red, {pal.color(QPalette::Base), pal.color(QPalette::AlternateBase)}, kTextContrast);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        QTextCharFormat format = weekdayTextFormat(day);
        if (format.foreground().color() == colour)
            continue;
        format.setForeground(colour);
        setWeekdayTextFormat(day, format);
    }
}

} // namespace pictoday

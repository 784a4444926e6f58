#include "widgets/MonthCalendar.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace pictoday {

TMonthCalendar::TMonthCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setSelectionMode(QCalendarWidget::SingleSelection);
    setGridVisible(false);
    setFirstDayOfWeek(QLocale().firstDayOfWeek());
    // Seven columns in a small calendar: three-letter day names would be cut.
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        if (created_)
            RequestMonthInfo(year, month);
    });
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

bool TMonthCalendar::eventFilter(QObject* watched, QEvent* event)
{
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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(200, 0, 0), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRectF(rect).adjusted(1.5, 0.5, -1.5, -0.5));
    painter->restore();
}

TCalendarStyle::TCalendarStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon TCalendarStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                   const QWidget* widget) const
{
    if ((icon != SP_ArrowLeft && icon != SP_ArrowRight) ||
        !qobject_cast<const QCalendarWidget*>(widget))
        return QProxyStyle::standardIcon(icon, option, widget);
    QPixmap arrow(16, 16);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widget->palette().color(QPalette::ButtonText));
    const QPointF left[] = {{5, 8}, {10, 3.5}, {10, 12.5}};
    const QPointF right[] = {{11, 8}, {6, 3.5}, {6, 12.5}};
    painter.drawPolygon(icon == SP_ArrowLeft ? left : right, 3);
    painter.end();
    return QIcon(arrow);
}

} // namespace pictoday

#include "widgets/ApplicationStyle.h"

#include <QCalendarWidget>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

namespace pictoday {

TApplicationStyle::TApplicationStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon TApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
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

#include "app/ToolBarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace pictoday {

namespace {

QPixmap Draw(int size, const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    paint(p);
    return pixmap;
}

void Landscape(QPainter& p, const QRectF& frame)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(120, 190, 240));
    p.drawRect(frame);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.3),
                  frame.width() * 0.12, frame.width() * 0.12);
    QPainterPath hills;
    hills.moveTo(frame.left() + 0.5, frame.bottom() - 0.5);
    hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.7);
    hills.lineTo(frame.left() + frame.width() * 0.8, frame.top() + frame.height() * 0.55);
    hills.lineTo(frame.right() - 0.5, frame.bottom() - 0.5);
    hills.closeSubpath();
    p.setBrush(QColor(60, 150, 70));
    p.drawPath(hills);
}

void CalendarLeaf(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.3));
    p.setBrush(QColor(90, 90, 90));
    const qreal cell = r.width() / 4.0;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(r.left() + cell * (col + 0.6),
                              r.top() + r.height() * (0.45 + row * 0.25), cell * 0.6,
                              r.height() * 0.14));
}

} // namespace

std::vector<QIcon> MakeImageList1()
{
    std::vector<QIcon> list;
    // 0: exit, a door with an arrow leaving it
    list.emplace_back(Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 30), 1));
        p.setBrush(QColor(180, 120, 60));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 8), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 5.5), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 10.5), QPointF(14, 8));
    }));
    // 1: wallpaper selection, a picture
    list.emplace_back(Draw(16, [](QPainter& p) { Landscape(p, QRectF(1.5, 2.5, 13, 11)); }));
    // 2: schedule, a calendar leaf
    list.emplace_back(Draw(16, [](QPainter& p) { CalendarLeaf(p, QRectF(1.5, 1.5, 13, 13)); }));
    // 3: trash, a bin
    list.emplace_back(Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(170, 170, 180));
        p.drawRect(QRectF(3.5, 4.5, 9, 10));
        p.drawRect(QRectF(2.5, 2.5, 11, 2));
        p.drawRect(QRectF(6.5, 1.5, 3, 1));
        for (qreal x : {6.0, 8.0, 10.0})
            p.drawLine(QPointF(x, 6.5), QPointF(x, 13));
    }));
    // 4: help, a question mark
    list.emplace_back(Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(20, 70, 160), 1));
        p.setBrush(QColor(60, 120, 220));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont f;
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    }));
    // 5: about, an "i"
    list.emplace_back(Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(20, 110, 50), 1));
        p.setBrush(QColor(60, 170, 90));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 3.5, 2, 2));
        p.drawRect(QRectF(7, 6.5, 2, 6));
    }));
    // 6: apply, a check mark
    list.emplace_back(Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(30, 140, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    }));
    // 7: auto-run, a power sign
    list.emplace_back(Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 120, 40), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
    }));
    return list;
}

} // namespace pictoday

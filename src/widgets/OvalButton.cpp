#include "widgets/OvalButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace pictoday {

TOvalButton::TOvalButton(const QString& caption, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void TOvalButton::SetBevelWidth(int width)
{
    bevel_ = width;
    update();
}

QSize TOvalButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return {text.width() + 28, text.height() + 14};
}

void TOvalButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool TOvalButton::hitButton(const QPoint& pos) const
{
    QPainterPath oval;
    oval.addEllipse(QRectF(rect()));
    return oval.contains(QPointF(pos));
}

void TOvalButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool sunken = isDown();
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // Bevel: light from the top left, shadow at the bottom right; swapped
    // while pressed.
    QLinearGradient bevel(outer.topLeft(), outer.bottomRight());
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    bevel.setColorAt(0.0, sunken ? dark : light);
    bevel.setColorAt(1.0, sunken ? light : dark);
    const qreal inset = bevel_ + 0.5;
    const QRectF face = outer.adjusted(inset, inset, -inset, -inset);
    // In bands of a few rows: the toolkit hands a fill of many spans to a
    // pool of threads, which then keep their memory for the program's life.
    // Clipped on whole rows, the pixels are the same.
    constexpr int kBand = 4;
    for (int y = 0; y < height(); y += kBand) {
        p.setClipRect(QRect(0, y, width(), kBand));
        p.setPen(QPen(pal.color(QPalette::Shadow), 1));
        p.setBrush(bevel);
        p.drawEllipse(outer);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(QPalette::Button));
        p.drawEllipse(face);
    }
    p.setClipping(false);

    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect textRect = sunken ? rect().translated(1, 1) : rect();
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.backgroundColor = pal.color(QPalette::Button);
        const QRect caption = fontMetrics().boundingRect(textRect, Qt::AlignCenter, text());
        focus.rect = caption.adjusted(-3, -1, 3, 1).intersected(face.toRect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

} // namespace pictoday

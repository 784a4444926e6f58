#include "widgets/ToolBar.h"

#include <QPainter>
#include <QToolButton>

namespace pictoday {

namespace {
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
} // namespace

TToolBar::TToolBar(QWidget* parent, int indent) : QWidget(parent), next_(indent) {}

QToolButton* TToolBar::AddButton(const QIcon& picture, const QString& hint, bool check)
{
    auto* button = new QToolButton(this);
    button->setIcon(picture);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setCheckable(check);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(next_, 3, kButtonWidth, kButtonHeight);
    next_ += kButtonWidth;
    return button;
}

void TToolBar::AddDivider(int width)
{
    dividers_.push_back(next_ + width / 2);
    next_ += width;
}

void TToolBar::AddSeparator(int width)
{
    next_ += width;
}

void TToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int w = width(), h = height();
    p.setPen(dark);
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, h - 2, w, h - 2);
    for (int x : dividers_)
        p.drawLine(x - 1, 4, x - 1, h - 5);
    p.setPen(light);
    p.drawLine(0, 1, w, 1);
    p.drawLine(0, h - 1, w, h - 1);
    for (int x : dividers_)
        p.drawLine(x, 4, x, h - 5);
}

} // namespace pictoday

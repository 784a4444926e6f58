#include "widgets/ToolBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "widgets/Contrast.h"

namespace pictoday {

namespace {
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;

// A check button that is pressed shows it with a frame that stands out from
// the bar whatever the palette; the style's own sunken look may not.
class TToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (!isChecked())
            return;
        const QPalette& pal = palette();
        const QColor behind = parentWidget()->palette().color(parentWidget()->backgroundRole());
        QPainter p(this);
        p.setPen(Contrasting(pal.color(QPalette::Shadow), {behind}, kMarkContrast));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

TToolBar::TToolBar(QWidget* parent, int indent) : QWidget(parent), next_(indent) {}

QToolButton* TToolBar::AddButton(const QIcon& picture, const QString& hint, bool check)
{
    auto* button = new TToolButton(this);
    button->setIcon(picture);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setCheckable(check);
    button->setFocusPolicy(buttons_.empty() ? Qt::TabFocus : Qt::NoFocus);
    button->installEventFilter(this);
    button->setGeometry(next_, 3, kButtonWidth, kButtonHeight);
    next_ += kButtonWidth;
    buttons_.push_back(button);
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

void TToolBar::MakeTabStop(QToolButton* button)
{
    for (QToolButton* other : buttons_)
        other->setFocusPolicy(other == button ? Qt::TabFocus : Qt::NoFocus);
}

bool TToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto at = std::find(buttons_.begin(), buttons_.end(), watched);
    if (at == buttons_.end())
        return QWidget::eventFilter(watched, event);
    const int count = int(buttons_.size());
    const int index = int(at - buttons_.begin());
    int target = -1;
    int step = 1;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        target = index - 1;
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target = index + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        step = -1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Space is the button's own; Return presses it as well, as in a
        // desktop toolbar.
        (*at)->click();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // Round the ends, past buttons that cannot be pressed now.
    for (int tries = 0; tries < count; ++tries, target += step) {
        QToolButton* button = buttons_[std::size_t((target % count + count) % count)];
        if (button->isEnabled() && button->isVisibleTo(this)) {
            MakeTabStop(button);
            button->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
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

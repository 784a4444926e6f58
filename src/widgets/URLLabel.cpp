#include "widgets/URLLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "widgets/Contrast.h"
#include "widgets/Text.h"

namespace pictoday {

const char* URLPrefix(TURLType type)
{
    switch (type) {
    case TURLType::utFTP:
        return "ftp://";
    case TURLType::utMailTo:
        return "mailto:";
    case TURLType::utHTTP:
        break;
    }
    return "http://";
}

std::string URLTarget(const std::string& caption, TURLType type)
{
    // Bytes in the system code page: only ASCII letters have a lower case
    // that matters for the prefixes.
    std::string lower = caption;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    const std::string prefix = URLPrefix(type);
    return lower.find(prefix) != std::string::npos ? caption : prefix + caption;
}

TURLLabel::TURLLabel(const QString& caption, TURLType type, IShellOpen& shell, QWidget* parent)
    : QLabel(caption, parent), type_(type), shell_(shell)
{
    // A caption is an address, never markup or a mnemonic.
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setFocusPolicy(Qt::TabFocus);
    UpdateColour();
}

std::string TURLLabel::Target() const
{
    return URLTarget(ToSystem(text()), type_);
}

void TURLLabel::Open()
{
    shell_.Open(Target(), ShellOwner::Desktop);
}

void TURLLabel::UpdateColour()
{
    // What shows behind the label is its parent's background; the colours
    // wanted are those the label would inherit, not the ones set here.
    const QWidget* under = parentWidget();
    const QPalette inherited = under ? under->palette() : QApplication::palette(this);
    const QColor behind = inherited.color(under ? under->backgroundRole() : backgroundRole());
    const QColor wanted = inherited.color(hovered_ ? QPalette::Link : QPalette::Text);
    const QColor colour = Contrasting(wanted, {behind}, kTextContrast);
    QPalette pal = palette();
    // Drawn in the one or the other, as the background it stands on asks.
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    colouring_ = true;
    setPalette(pal);
    colouring_ = false;
}

void TURLLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new palette from the desktop, or a new parent, asks for new colours.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) &&
        !colouring_)
        UpdateColour();
}

void TURLLabel::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    UpdateColour();
    QLabel::enterEvent(event);
}

void TURLLabel::leaveEvent(QEvent* event)
{
    hovered_ = false;
    UpdateColour();
    QLabel::leaveEvent(event);
}

void TURLLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Open();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TURLLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
}

void TURLLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TURLLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a press and a release over the label, as for a button.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        Open();
}

} // namespace pictoday

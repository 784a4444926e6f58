#include "widgets/URLLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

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
    SetColour(Qt::black);
}

std::string TURLLabel::Target() const
{
    return URLTarget(ToSystem(text()), type_);
}

void TURLLabel::Open()
{
    shell_.Open(Target(), ShellOwner::Desktop);
}

void TURLLabel::SetColour(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void TURLLabel::enterEvent(QEnterEvent* event)
{
    SetColour(Qt::blue);
    QLabel::enterEvent(event);
}

void TURLLabel::leaveEvent(QEvent* event)
{
    SetColour(Qt::black);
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

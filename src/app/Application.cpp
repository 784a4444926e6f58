#include "app/Application.h"

#include <QFontInfo>

#include "widgets/Accessibility.h"
#include "widgets/ApplicationStyle.h"
#include "widgets/Text.h"

namespace pictoday {

TApplication::TApplication(int& argc, char** argv, IMessageBox& messages, IScreenCursor& screen)
    : QApplication(argc, argv), messages_(messages), screen_(screen)
{
    // Only the main window's close ends the program. An error box shown
    // while every window is in the tray would otherwise end it on dismissal.
    setQuitOnLastWindowClosed(false);
    setStyle(new TApplicationStyle(style()->name()));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    if (QFontInfo(font).family() != QLatin1String("MS Sans Serif")) {
        font = QApplication::font();
        font.setPointSize(8);
    }
    font_ = font; // before the change it announces
    QApplication::setFont(font);
    InstallAccessibility();
}

bool TApplication::event(QEvent* event)
{
    // A platform theme may set a font of its own once the loop runs, or
    // later; the fixed layout holds only in the program's.
    if (event->type() == QEvent::ApplicationFontChange && QApplication::font() != font_)
        QApplication::setFont(font_);
    return QApplication::event(event);
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    // The name, not the display name: a display name would be appended to
    // every window's caption.
    setApplicationName(FromSystem(title));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown error");
    }
    return false;
}

} // namespace pictoday

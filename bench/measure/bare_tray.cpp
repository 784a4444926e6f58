// The smallest Qt 6 program of Pictoday's shape: one fixed window and a tray
// icon with a menu; minimising puts the window away behind the icon. The
// idle measurement runs it beside the real program.
#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include "tray_window.h"

namespace {

class Window : public TrayWindow {
public:
    Window()
    {
        setWindowTitle(QStringLiteral("Bare tray window"));
        setFixedSize(436, 195);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter(&pixmap).fillRect(2, 2, 12, 12, QColor(120, 190, 240));
        menu_.addAction(QStringLiteral("&Show window"), this, [this] { showNormal(); });
        menu_.addAction(QStringLiteral("E&xit"), qApp, &QApplication::quit);
        ShowTrayIcon(QIcon(pixmap), QStringLiteral("Bare"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.show();
    return app.exec();
}

#include "widgets/TrayArea.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/TrayHost.h"

namespace pictoday {

namespace {

class SystemTrayArea final : public ITrayArea {
public:
    SystemTrayArea()
    {
        // No context menu is handed to Qt: the tray icon decides what each
        // button does, and where the menu opens.
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (!OnMouse)
                                 return;
                             switch (reason) {
                             case QSystemTrayIcon::Context:
                                 OnMouse(TrayMouse::RightPress, QCursor::pos());
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 OnMouse(TrayMouse::LeftDoubleClick, QCursor::pos());
                                 break;
                             case QSystemTrayIcon::Trigger:
                                 OnMouse(activatesOnClick_ ? TrayMouse::Activate
                                                           : TrayMouse::LeftClick,
                                         QCursor::pos());
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 OnMouse(TrayMouse::MiddleClick, QCursor::pos());
                                 break;
                             case QSystemTrayIcon::Unknown:
                                 break;
                             }
                         });
    }

    bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void SetIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void SetToolTip(const QString& text) override { icon_.setToolTip(text); }
    // Qt adds the icon later by itself when the area only appears later.
    void SetVisible(bool visible) override { icon_.setVisible(visible); }
    void PopupMenu(QMenu* menu, const QPoint& at) override { menu->popup(at); }

private:
    QSystemTrayIcon icon_;
    // After the icon: Qt chose the icon's kind when it was made.
    const bool activatesOnClick_ = TrayHostActivatesOnClick();
};

} // namespace

std::unique_ptr<ITrayArea> MakeSystemTrayArea()
{
    return std::make_unique<SystemTrayArea>();
}

} // namespace pictoday

#pragma once
#include <QIcon>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace pictoday {

// What the pointer did over the icon. Activate is the host's own activation
// where the host, not the pointer, decides what a click means (a primary
// click on a StatusNotifierItem host, which sends no double-click).
enum class TrayMouse { RightPress, LeftClick, LeftDoubleClick, MiddleClick, Activate };

// The notification area as the tray icon sees it. The real one wraps
// QSystemTrayIcon; tests drive a double.
class ITrayArea {
public:
    virtual ~ITrayArea() = default;
    // Whether a notification area exists right now.
    virtual bool IsAvailable() const = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& text) = 0;
    // Adds the icon to the area, or removes it.
    virtual void SetVisible(bool visible) = 0;
    virtual void PopupMenu(QMenu* menu, const QPoint& at) = 0;

    // Set by the tray icon; the area calls it with the pointer's screen
    // position.
    std::function<void(TrayMouse, const QPoint&)> OnMouse;
};

std::unique_ptr<ITrayArea> MakeSystemTrayArea();

} // namespace pictoday

#include "platform/TrayHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QVariant>

namespace pictoday {

// Qt's own rule for serving its tray icon over D-Bus instead of embedding
// it: a StatusNotifierWatcher on the session bus that says a host shows its
// items.
bool TrayHostActivatesOnClick()
{
    const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(watcherName).value())
        return false;
    QDBusInterface watcher(watcherName, QStringLiteral("/StatusNotifierWatcher"), watcherName, bus);
    watcher.setTimeout(500);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

} // namespace pictoday

#include "platform/linux/wallpaper/desktop_choice.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <QStringList>

#include "core/PlainText.h"
#include "platform/linux/user_folders.h"

namespace pictoday::wallpaper {

namespace {

std::string Lower(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), text::LowerAscii);
    return name;
}

std::vector<std::string> SplitColons(const std::string& list)
{
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    while (start <= list.size()) {
        const auto end = std::min(list.find(':', start), list.size());
        if (end > start)
            entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string BackEndForDesktopEntry(const std::string& entry)
{
    const std::string name = Lower(entry);
    if (name == "gnome" || name == "ubuntu" || name == "budgie" || name == "budgie-desktop" ||
        name == "unity" || name == "pantheon" || name == "gnome-classic" ||
        name == "gnome-flashback")
        return "gnome";
    if (name == "x-cinnamon" || name == "cinnamon")
        return "cinnamon";
    if (name == "mate")
        return "mate";
    if (name == "kde")
        return "kde";
    if (name == "xfce")
        return "xfce";
    if (name == "sway")
        return "sway";
    return {};
}

// Every name owned on the session bus, in one round trip rather than one per
// desktop asked about; empty without a bus.
QStringList OwnedBusNames()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    // Asked directly so the short timeout holds; the interface helper would wait 25 s.
    const QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    const QDBusReply<QStringList> reply = bus.call(call, QDBus::Block, 3000);
    return reply.isValid() ? reply.value() : QStringList();
}

} // namespace

std::string ChooseBackEnd(const SessionHints& hints)
{
    // The first entry we know wins: "ubuntu:GNOME" is GNOME through "ubuntu".
    for (const std::string& entry : SplitColons(hints.currentDesktop)) {
        std::string name = BackEndForDesktopEntry(entry);
        if (!name.empty())
            return name;
    }
    if (!hints.kdeSessionVersion.empty())
        return "kde";
    if (!hints.swaySocket.empty())
        return "sway";
    if (hints.busNameOwned) {
        static const std::pair<const char*, const char*> shells[] = {
            {"org.kde.plasmashell", "kde"},
            {"org.gnome.Shell", "gnome"},
            {"org.Cinnamon", "cinnamon"},
            {"org.xfce.xfdesktop", "xfce"},
        };
        for (const auto& [bus, name] : shells)
            if (hints.busNameOwned(bus))
                return name;
    }
    // A Wayland session that named none of the above: wlroots speak the sway IPC
    // often enough, and a failure is reported, not hidden.
    if (!hints.waylandDisplay.empty())
        return "sway";
    if (!hints.display.empty())
        return "x11";
    return {};
}

SessionHints SessionHintsNow()
{
    SessionHints hints;
    hints.currentDesktop = posix::Env("XDG_CURRENT_DESKTOP");
    hints.kdeSessionVersion = posix::Env("KDE_SESSION_VERSION");
    hints.waylandDisplay = posix::Env("WAYLAND_DISPLAY");
    hints.swaySocket = posix::Env("SWAYSOCK");
    hints.display = posix::Env("DISPLAY");
    const auto owned = std::make_shared<std::optional<QStringList>>();
    hints.busNameOwned = [owned](std::string_view bus) {
        if (!*owned)
            *owned = OwnedBusNames();
        return (*owned)->contains(
            QString::fromUtf8(bus.data(), static_cast<qsizetype>(bus.size())));
    };
    return hints;
}

} // namespace pictoday::wallpaper

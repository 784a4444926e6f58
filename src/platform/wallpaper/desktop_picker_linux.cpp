#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/PlainText.h"
#include "platform/user_folders.h"
#include "platform/wallpaper/BackEnds.h"
#include "platform/wallpaper/DesktopPicker.h"

namespace pictoday {

namespace wallpaper {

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

} // namespace

bool ServiceNotUpYet(std::string_view errorName)
{
    return errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           errorName == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
           errorName == "org.freedesktop.DBus.Error.UnknownObject" ||
           errorName == "org.freedesktop.DBus.Error.Spawn.ChildExited";
}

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

} // namespace wallpaper

namespace {

std::mutex forcedLock;
std::string forcedName;
bool forced = false;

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

std::unique_ptr<wallpaper::BackEnd> MakeBackEnd(const std::string& name)
{
    using namespace wallpaper;
    if (name == "gnome")
        return MakeGnomeBackEnd();
    if (name == "cinnamon")
        return MakeCinnamonBackEnd();
    if (name == "mate")
        return MakeMateBackEnd();
    if (name == "kde")
        return MakePlasmaBackEnd();
    if (name == "xfce")
        return MakeXfceBackEnd();
    if (name == "sway")
        return MakeSwayBackEnd();
    if (name == "x11")
        return MakeX11BackEnd();
    return nullptr;
}

// Desktops run with another working folder than ours.
std::string Absolute(const std::string& path)
{
    if (path.front() == '/')
        return path;
    std::string cwd(4096, '\0');
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE)
            return path;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(cwd.find('\0'));
    return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

// At most one apply waits for its desktop: the newest. Lives on the thread
// of the event loop, as every apply does.
struct Retry {
    std::shared_ptr<wallpaper::BackEnd> backEnd;
    std::optional<std::string> target;
    WallpaperStyle style = WallpaperStyle::Centred;
    QElapsedTimer since;
    int delayMs = 0;
};

wallpaper::RetryPlan retryPlan;
std::optional<Retry> pending;
QPointer<QTimer> retryTimer;

void DropRetry()
{
    pending.reset();
    if (retryTimer)
        retryTimer->stop();
}

void TryAgain();

void ScheduleRetry()
{
    const qint64 left = retryPlan.giveUpAfterMs - pending->since.elapsed();
    if (left <= 0 || !QCoreApplication::instance()) {
        DropRetry();
        return;
    }
    if (!retryTimer) {
        // Owned by the application, so it goes before the event loop does.
        retryTimer = new QTimer(QCoreApplication::instance());
        retryTimer->setSingleShot(true);
        QObject::connect(retryTimer, &QTimer::timeout, TryAgain);
    }
    retryTimer->start(static_cast<int>(std::min<qint64>(pending->delayMs, left)));
    pending->delayMs = std::min(pending->delayMs * 2, retryPlan.longestDelayMs);
}

void TryAgain()
{
    if (!pending)
        return;
    bool applied = false;
    try {
        applied = pending->backEnd->Apply(pending->target, pending->style);
    } catch (...) {
    }
    if (applied || !pending->backEnd->NotReady())
        DropRetry();
    else
        ScheduleRetry();
}

} // namespace

void ForceWallpaperBackEnd(const std::string& name)
{
    DropRetry();
    std::lock_guard lock(forcedLock);
    forcedName = name;
    forced = !name.empty();
}

bool WallpaperRetryPending()
{
    return pending.has_value();
}

void SetWallpaperRetryTimes(int firstDelayMs, int giveUpAfterMs)
{
    const wallpaper::RetryPlan defaults;
    retryPlan.firstDelayMs = firstDelayMs > 0 ? firstDelayMs : defaults.firstDelayMs;
    retryPlan.giveUpAfterMs = giveUpAfterMs > 0 ? giveUpAfterMs : defaults.giveUpAfterMs;
}

bool ApplyDesktopWallpaper(const std::optional<std::string>& path, WallpaperStyle style)
{
    // A newer picture replaces whatever was still waiting for the desktop.
    DropRetry();
    try {
        std::string name;
        {
            std::lock_guard lock(forcedLock);
            if (forced)
                name = forcedName;
        }
        if (name.empty()) {
            wallpaper::SessionHints hints;
            hints.currentDesktop = posix::Env("XDG_CURRENT_DESKTOP");
            hints.kdeSessionVersion = posix::Env("KDE_SESSION_VERSION");
            hints.waylandDisplay = posix::Env("WAYLAND_DISPLAY");
            hints.swaySocket = posix::Env("SWAYSOCK");
            hints.display = posix::Env("DISPLAY");
            std::optional<QStringList> owned;
            hints.busNameOwned = [&owned](std::string_view bus) {
                if (!owned)
                    owned = OwnedBusNames();
                return owned->contains(
                    QString::fromUtf8(bus.data(), static_cast<qsizetype>(bus.size())));
            };
            name = wallpaper::ChooseBackEnd(hints);
        }
        std::shared_ptr<wallpaper::BackEnd> backEnd = MakeBackEnd(name);
        if (!backEnd)
            return false;
        std::optional<std::string> target;
        if (path && !path->empty())
            target = Absolute(*path);
        if (backEnd->Apply(target, style))
            return true;
        if (backEnd->NotReady()) {
            pending = Retry{std::move(backEnd), target, style, {}, retryPlan.firstDelayMs};
            pending->since.start();
            ScheduleRetry();
        }
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace pictoday

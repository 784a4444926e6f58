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
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/PlainText.h"
#include "platform/linux/user_folders.h"
#include "platform/linux/wallpaper/BackEnds.h"
#include "platform/linux/wallpaper/DesktopPicker.h"
#include "platform/linux/wallpaper/desktop_wait.h"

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

bool NoAnswerInTime(std::string_view errorName)
{
    // Ours after the call's timeout, or the bus's when the service went away
    // without answering or took too long to start.
    return errorName == "org.freedesktop.DBus.Error.NoReply" ||
           errorName == "org.freedesktop.DBus.Error.Timeout" ||
           errorName == "org.freedesktop.DBus.Error.TimedOut";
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

using Outcome = wallpaper::BackEnd::Outcome;

// At most one apply is under way or waits for its desktop: the newest. Lives
// on the thread of the event loop, as every apply does; a child of the
// application, where there is one, so what is left of it goes before the
// event loop does.
struct Job final : QObject {
    Job(std::unique_ptr<wallpaper::BackEnd> backEnd, std::optional<std::string> target,
        WallpaperStyle style)
        : QObject(QCoreApplication::instance()), backEnd(std::move(backEnd)),
          target(std::move(target)), style(style)
    {
    }
    std::unique_ptr<wallpaper::BackEnd> backEnd;
    std::optional<std::string> target;
    WallpaperStyle style;
    std::unique_ptr<wallpaper::DesktopWait> wait;
    int tries = 0;
    bool sending = false;
    bool starting = false;
    // Word from the desktop while a try was on its way: that try may have
    // seen the desktop as it was before.
    bool wokenWhileSending = false;
    std::optional<Outcome> early; // given before Start returned
};

Job* job = nullptr;
WallpaperApplyState lastState = WallpaperApplyState::None;
int lastTries = 0;

// Deleting a back end drops its calls, so a replaced apply sends nothing more.
void DropJob()
{
    delete job;
    job = nullptr;
}

bool Conclude(Job* j, Outcome outcome, bool fromReply);

// Starts one try; false when it failed before Start returned.
bool Try(Job* j)
{
    j->sending = true;
    j->wokenWhileSending = false;
    lastTries = ++j->tries;
    j->starting = true;
    try {
        j->backEnd->Start(j->target, j->style, [j](Outcome outcome) {
            if (j != job)
                return;
            if (j->starting)
                j->early = outcome;
            else
                Conclude(j, outcome, true);
        });
    } catch (...) {
        j->early = Outcome::Failed;
    }
    j->starting = false;
    if (j->early) {
        const Outcome outcome = *j->early;
        j->early.reset();
        return Conclude(j, outcome, false);
    }
    return true;
}

void Wake(Job* j)
{
    if (j != job)
        return;
    if (j->sending)
        j->wokenWhileSending = true;
    else
        Try(j);
}

bool Conclude(Job* j, Outcome outcome, bool fromReply)
{
    j->sending = false;
    if (outcome != Outcome::NotReady) {
        lastState = outcome == Outcome::Applied ? WallpaperApplyState::Applied
                                                : WallpaperApplyState::Failed;
        job = nullptr;
        // From within the back end's reply or the wait's word, it goes once
        // that returns.
        if (fromReply || j->wait)
            j->deleteLater();
        else
            delete j;
        return outcome == Outcome::Applied;
    }
    if (!j->wait)
        j->wait =
            std::make_unique<wallpaper::DesktopWait>(j->backEnd->Readiness(), [j] { Wake(j); });
    else if (j->wokenWhileSending)
        return Try(j);
    else
        j->wait->StillNotReady(j->backEnd->Readiness());
    return true;
}

} // namespace

void ForceWallpaperBackEnd(const std::string& name)
{
    DropJob();
    std::lock_guard lock(forcedLock);
    forcedName = name;
    forced = !name.empty();
}

WallpaperApplyState CurrentWallpaperApply()
{
    return job ? WallpaperApplyState::Pending : lastState;
}

int WallpaperApplyTries()
{
    return lastTries;
}

bool ApplyDesktopWallpaper(const std::optional<std::string>& path, WallpaperStyle style)
{
    // A newer picture replaces whatever was still on its way to the desktop.
    DropJob();
    lastState = WallpaperApplyState::None;
    lastTries = 0;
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
        std::unique_ptr<wallpaper::BackEnd> backEnd = MakeBackEnd(name);
        if (!backEnd)
            return false;
        std::optional<std::string> target;
        if (path && !path->empty())
            target = Absolute(*path);
        job = new Job(std::move(backEnd), std::move(target), style);
        return Try(job);
    } catch (...) {
        return false;
    }
}

} // namespace pictoday

// The newest apply, tried again each time a desktop that was not ready gives
// word that it may be.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_wait.h"

namespace pictoday::wallpaper {

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Waits, from the event loop, for a desktop that was not ready: calls wake
// once its service gets an owner or sends the signal asked for, after the
// burst has gone quiet, and once right after it starts listening, since the
// word may have come before. No timer runs while nothing happens, except the
// pauses asked for by askAgainWhileUp.
class DesktopWait : public QObject {
public:
    DesktopWait(const ReadyWhen& when, std::function<void()> wake) : wake_(std::move(wake))
    {
        const WaitPlan& plan = CurrentWaitPlan();
        settle_.setSingleShot(true);
        settle_.setInterval(plan.settleMs);
        connect(&settle_, &QTimer::timeout, this, [this] { wake_(); });
        pause_.setSingleShot(true);
        connect(&pause_, &QTimer::timeout, this, [this] { wake_(); });
        pauseMs_ = plan.firstPauseMs;

        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!when.busName.empty()) {
            // NameOwnerChanged, matched by the bus for this one name.
            auto* watcher = new QDBusServiceWatcher(FromUtf8(when.busName), bus,
                                                    QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                    [this](const QString&, const QString&, const QString& newOwner) {
                        if (!newOwner.isEmpty())
                            Heard();
                    });
        }
        if (!when.signalName.empty()) {
            QStringList match;
            if (!when.signalArg0.empty())
                match << FromUtf8(when.signalArg0);
            // Straight into the quiet-period timer: a slot that takes none
            // of the signal's arguments.
            bus.connect(FromUtf8(when.busName), FromUtf8(when.signalPath),
                        FromUtf8(when.signalInterface), FromUtf8(when.signalName), match, QString(),
                        &settle_, SLOT(start()));
        }
        // The match rules above were sent before this first asking.
        Heard();
    }

    // The desktop is still not ready after a wake; `when` may have changed.
    void StillNotReady(const ReadyWhen& when) { ArmPause(when); }

private:
    // A burst (a desktop writing its settings one by one) ends in one wake.
    void Heard() { settle_.start(); }

    void ArmPause(const ReadyWhen& when)
    {
        const WaitPlan& plan = CurrentWaitPlan();
        if (!when.askAgainWhileUp) {
            asking_.invalidate();
            pause_.stop();
            return;
        }
        if (!asking_.isValid())
            asking_.start();
        const qint64 left = plan.askWhileUpForMs - asking_.elapsed();
        if (left <= 0) {
            pause_.stop();
            return;
        }
        pause_.start(static_cast<int>(std::min<qint64>(pauseMs_, left)));
        pauseMs_ = std::min(pauseMs_ * 2, plan.longestPauseMs);
    }

    std::function<void()> wake_;
    QTimer settle_;
    QTimer pause_;
    int pauseMs_ = 0;
    QElapsedTimer asking_;
};

using Outcome = BackEnd::Outcome;

// At most one apply is under way or waits for its desktop: the newest. Lives
// on the thread of the event loop, as every apply does; a child of the
// application, where there is one, so what is left of it goes before the
// event loop does.
struct Job final : QObject {
    Job(std::unique_ptr<BackEnd> backEnd, std::optional<std::string> target, WallpaperStyle style)
        : QObject(QCoreApplication::instance()), backEnd(std::move(backEnd)),
          target(std::move(target)), style(style)
    {
    }
    std::unique_ptr<BackEnd> backEnd;
    std::optional<std::string> target;
    WallpaperStyle style;
    std::unique_ptr<DesktopWait> wait;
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
        j->wait = std::make_unique<DesktopWait>(j->backEnd->Readiness(), [j] { Wake(j); });
    else if (j->wokenWhileSending)
        return Try(j);
    else
        j->wait->StillNotReady(j->backEnd->Readiness());
    return true;
}

} // namespace

WaitPlan& CurrentWaitPlan()
{
    static WaitPlan plan;
    return plan;
}

void PostToEventLoop(std::function<void()> task)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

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

void DropPendingApply()
{
    DropJob();
}

void BeginApply()
{
    DropJob();
    lastState = WallpaperApplyState::None;
    lastTries = 0;
}

bool StartApply(std::unique_ptr<BackEnd> backEnd, std::optional<std::string> target,
                WallpaperStyle style)
{
    DropJob();
    job = new Job(std::move(backEnd), std::move(target), style);
    return Try(job);
}

} // namespace pictoday::wallpaper

namespace pictoday {

WallpaperApplyState CurrentWallpaperApply()
{
    return wallpaper::job ? WallpaperApplyState::Pending : wallpaper::lastState;
}

int WallpaperApplyTries()
{
    return wallpaper::lastTries;
}

} // namespace pictoday

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "platform/linux/wallpaper/desktop_wait.h"

namespace pictoday::wallpaper {

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

class DesktopWait::Listener : public QObject {
public:
    Listener(const ReadyWhen& when, std::function<void()> wake) : wake_(std::move(wake))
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

DesktopWait::DesktopWait(const ReadyWhen& when, std::function<void()> wake)
    : listener_(std::make_unique<Listener>(when, std::move(wake)))
{
}

DesktopWait::~DesktopWait() = default;

void DesktopWait::StillNotReady(const ReadyWhen& when)
{
    listener_->StillNotReady(when);
}

} // namespace pictoday::wallpaper

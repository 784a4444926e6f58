#pragma once
// The stand-in desktops of fake_desktop.cpp on the sandbox's private bus, and
// a way to wait for an apply from the event loop.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include "platform/DesktopWallpaperTesting.h"

namespace pictoday::testing {

// Runs a stand-in for as long as the object lives.
class FakeDesktop {
public:
    explicit FakeDesktop(const QStringList& arguments)
        : service_(arguments.value(0) == "plasma" ? "org.kde.plasmashell" : "org.xfce.Xfconf"),
          path_(arguments.value(0) == "plasma" ? "/PlasmaShell" : "/org/xfce/Xfconf")
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(PICTODAY_FAKE_DESKTOP), arguments);
        while (process_.state() != QProcess::NotRunning && !process_.canReadLine())
            process_.waitForReadyRead(-1);
        ready_ = process_.readLine().trimmed() == "ready";
    }
    ~FakeDesktop()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(-1);
    }
    bool ready() const { return ready_; }

    // The desktop's methods called so far, in order; in the log with the
    // property each set or reset.
    QStringList Calls() const { return List("FakeCalls"); }
    QStringList Log() const { return List("FakeLog"); }
    // A holding stand-in answers what it holds and holds nothing more.
    void Release() const { QDBusConnection::sessionBus().call(Own("FakeRelease")); }

private:
    QStringList List(const char* method) const
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(Own(method));
        return reply.arguments().isEmpty() ? QStringList() : reply.arguments()[0].toStringList();
    }
    QDBusMessage Own(const char* method) const
    {
        return QDBusMessage::createMethodCall(service_, path_, "org.pictoday.FakeDesktop", method);
    }

    QString service_, path_;
    QProcess process_;
    bool ready_ = false;
};

// Runs the event loop until `done` holds, for capMs at most; whether it held.
template <typename Condition> bool RunUntil(Condition done, int capMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > capMs)
            loop.quit();
    });
    tick.start(10);
    if (!done())
        loop.exec();
    return done();
}

// Runs the event loop until the newest apply has ended; how it ended.
inline WallpaperApplyState Settled(int capMs = 30000)
{
    RunUntil([] { return CurrentWallpaperApply() != WallpaperApplyState::Pending; }, capMs);
    return CurrentWallpaperApply();
}

// Runs the event loop for ms, whatever happens.
inline void RunFor(int ms)
{
    RunUntil([] { return false; }, ms);
}

} // namespace pictoday::testing

// Waits for the next local midnight with one absolute wall-clock timer. The
// kernel fires it on resume when the moment passed during sleep, and ends the
// wait when the clock is set; a zone change shows as a new /etc/localtime.
#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "platform/DayChangeTesting.h"
#include "platform/LocalCalendar.h"

namespace pictoday {

namespace {

class KernelTimer final : public ITimerCalls {
public:
    int Open() override { return timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC); }

    bool ArmAt(int fd, UtcMoment when) override
    {
        using namespace std::chrono;
        const nanoseconds since = when.time_since_epoch();
        const seconds whole = floor<seconds>(since);
        itimerspec setting{};
        setting.it_value.tv_sec = std::time_t(whole.count());
        setting.it_value.tv_nsec = long((since - whole).count());
        if (setting.it_value.tv_sec <= 0 && setting.it_value.tv_nsec == 0)
            setting.it_value.tv_nsec = 1; // all zero would disarm
        const int flags = TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET;
        return timerfd_settime(fd, flags, &setting, nullptr) == 0;
    }

    Wake Read(int fd) override
    {
        std::uint64_t expirations = 0;
        const ssize_t got = read(fd, &expirations, sizeof expirations);
        if (got == ssize_t(sizeof expirations))
            return Wake::Expired;
        return got < 0 && errno == ECANCELED ? Wake::ClockChanged : Wake::Nothing;
    }

    void Close(int fd) override { close(fd); }
};

class TimerDayChange final : public IDayChange {
public:
    TimerDayChange(ITimerCalls& calls, std::function<UtcMoment()> nextWake,
                   const std::string& zoneFile)
        : calls_(calls), nextWake_(std::move(nextWake))
    {
        timer_ = calls_.Open();
        if (timer_ >= 0) {
            timerNotifier_ = std::make_unique<QSocketNotifier>(timer_, QSocketNotifier::Read);
            QObject::connect(timerNotifier_.get(), &QSocketNotifier::activated,
                             [this] { TimerWoke(); });
            calls_.ArmAt(timer_, nextWake_());
        }
        WatchZone(zoneFile);
    }

    ~TimerDayChange() override
    {
        timerNotifier_.reset();
        zoneNotifier_.reset();
        if (timer_ >= 0)
            calls_.Close(timer_);
        if (zone_ >= 0)
            close(zone_);
    }

    void Watch(std::function<void()> mayHaveChanged) override
    {
        listener_ = std::move(mayHaveChanged);
    }

private:
    void TimerWoke()
    {
        if (calls_.Read(timer_) != ITimerCalls::Wake::Nothing)
            Recheck();
    }

    void Recheck()
    {
        ReloadTimeZone();
        // Armed again first, so a listener that fails cannot stop the watch.
        if (timer_ >= 0)
            calls_.ArmAt(timer_, nextWake_());
        if (listener_)
            listener_();
    }

    // The folder is watched, since a new zone usually arrives as a new file
    // or link renamed over the old one.
    void WatchZone(const std::string& zoneFile)
    {
        const std::size_t slash = zoneFile.rfind('/');
        if (slash == std::string::npos)
            return;
        zoneName_ = zoneFile.substr(slash + 1);
        zone_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (zone_ < 0)
            return;
        const std::string folder = slash == 0 ? "/" : zoneFile.substr(0, slash);
        if (inotify_add_watch(zone_, folder.c_str(),
                              IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE) < 0) {
            close(zone_);
            zone_ = -1;
            return;
        }
        zoneNotifier_ = std::make_unique<QSocketNotifier>(zone_, QSocketNotifier::Read);
        QObject::connect(zoneNotifier_.get(), &QSocketNotifier::activated, [this] { ZoneWoke(); });
    }

    void ZoneWoke()
    {
        alignas(inotify_event) char buffer[4096];
        bool ours = false;
        for (;;) {
            const ssize_t got = read(zone_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len && zoneName_ == event->name)
                    ours = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        if (ours)
            Recheck();
    }

    ITimerCalls& calls_;
    std::function<UtcMoment()> nextWake_;
    std::function<void()> listener_;
    int timer_ = -1;
    int zone_ = -1;
    std::string zoneName_;
    std::unique_ptr<QSocketNotifier> timerNotifier_;
    std::unique_ptr<QSocketNotifier> zoneNotifier_;
};

} // namespace

ITimerCalls& KernelTimerCalls()
{
    static KernelTimer calls;
    return calls;
}

std::unique_ptr<IDayChange> MakeTimerDayChange(ITimerCalls& calls,
                                               std::function<UtcMoment()> nextWake,
                                               const std::string& zoneFile)
{
    return std::make_unique<TimerDayChange>(calls, std::move(nextWake), zoneFile);
}

std::unique_ptr<IDayChange> MakeSystemDayChange()
{
    return MakeTimerDayChange(KernelTimerCalls(), NextLocalMidnight, "/etc/localtime");
}

} // namespace pictoday

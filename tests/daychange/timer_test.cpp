// The Linux day-change back end: the kernel's timer armed at a moment on the
// wall clock, woken by that moment and by a setting of the clock, and what
// each kind of wake-up leads to, through a stand-in for the kernel that can
// report a clock change without anyone setting the clock.
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "TempDir.h"
#include "platform/DayChangeTesting.h"
#include "platform/LocalCalendar.h"

using namespace pictoday;
using namespace std::chrono;

namespace {

// Runs the event loop until `done` holds, for `limit` at most; the default
// only keeps a broken build from hanging the suite.
template <class Done> bool RunUntil(Done done, milliseconds limit = 20s)
{
    QEventLoop loop;
    QTimer check, bound;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(1);
    bound.start(int(limit.count()));
    if (!done())
        loop.exec();
    return done();
}

UtcMoment Now()
{
    return time_point_cast<microseconds>(system_clock::now());
}

// The kernel's calls, with what each read found.
struct RecordingKernel final : ITimerCalls {
    std::vector<Wake> wakes;
    int Open() override { return KernelTimerCalls().Open(); }
    bool ArmAt(int fd, UtcMoment when) override { return KernelTimerCalls().ArmAt(fd, when); }
    Wake Read(int fd) override { return wakes.emplace_back(KernelTimerCalls().Read(fd)); }
    void Close(int fd) override { KernelTimerCalls().Close(fd); }
    bool Expired() const
    {
        return std::find(wakes.begin(), wakes.end(), Wake::Expired) != wakes.end();
    }
};

TEST(KernelTimer, FiresAtTheWallClockMomentItWasArmedFor)
{
    TempDir tmp;
    RecordingKernel kernel;
    const UtcMoment moment = Now() + 300ms;
    std::vector<UtcMoment> armed;
    // Whoever sets the clock meanwhile wakes it too: only the moment counts.
    const auto watch = MakeTimerDayChange(
        kernel,
        [&] {
            armed.push_back(kernel.Expired() ? moment + 24h : moment);
            return armed.back();
        },
        tmp / "localtime");
    std::vector<UtcMoment> fired;
    watch->Watch([&] {
        if (kernel.Expired() && fired.empty())
            fired.push_back(Now());
    });

    ASSERT_TRUE(RunUntil([&] { return !fired.empty(); })) << "the timer never fired";
    EXPECT_GE(fired[0], moment) << "fired before the moment armed";
    EXPECT_GE(armed.size(), 2u) << "armed again for the next day";
}

// Setting the wall clock, even to the time it shows, ends every wait armed
// to be cancelled on a set; the kernel says so with ECANCELED.
TEST(KernelTimer, SettingTheClockWakesItAndItIsArmedAgain)
{
    TempDir tmp;
    RecordingKernel kernel;
    std::vector<UtcMoment> armed;
    const auto watch = MakeTimerDayChange(
        kernel,
        [&] {
            armed.push_back(Now() + 1h);
            return armed.back();
        },
        tmp / "localtime");
    int heard = 0;
    watch->Watch([&] { ++heard; });

    timespec now{};
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
    if (clock_settime(CLOCK_REALTIME, &now) != 0)
        GTEST_SKIP() << "the clock cannot be set here (" << std::strerror(errno)
                     << "): this needs root with CAP_SYS_TIME, as in CI";

    ASSERT_TRUE(RunUntil([&] { return heard > 0; })) << "setting the clock went unheard";
    EXPECT_EQ(kernel.wakes.front(), ITimerCalls::Wake::ClockChanged);
    EXPECT_EQ(armed.size(), 2u) << "armed again for a moment computed anew";
    // The wake-up was read away: the timer waits again without turning
    // readable for nothing (another set of the clock may still wake it).
    RunUntil([] { return false; }, 300ms);
    EXPECT_EQ(std::count(kernel.wakes.begin(), kernel.wakes.end(), ITimerCalls::Wake::Nothing), 0);
    EXPECT_EQ(std::size_t(heard), kernel.wakes.size());
}

// Turns readable when the test says, and reports the wake-up it is told to.
struct KernelStandIn final : ITimerCalls {
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    Wake next = Wake::Expired;
    int reads = 0;
    std::vector<UtcMoment> armed;

    ~KernelStandIn() override { close(fd); }
    int Open() override { return fd; }
    bool ArmAt(int, UtcMoment when) override
    {
        armed.push_back(when);
        return true;
    }
    Wake Read(int) override
    {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
        ++reads;
        return next;
    }
    void Close(int) override {}
    void WakeUp() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t put = write(fd, &one, sizeof one);
    }
};

class Seam : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(kernel.fd, 0); }
    void Start()
    {
        watch = MakeTimerDayChange(
            kernel, [this] { return UtcMoment(seconds(++computed)); }, tmp / "localtime");
        watch->Watch([this] { ++heard; });
    }

    TempDir tmp;
    KernelStandIn kernel;
    std::unique_ptr<IDayChange> watch;
    int computed = 0;
    int heard = 0;
};

TEST_F(Seam, EveryRealWakeUpIsToldAndArmsAgainForAFreshMoment)
{
    const struct {
        const char* what;
        ITimerCalls::Wake wake;
        bool told;
    } cases[] = {
        {"midnight or resume", ITimerCalls::Wake::Expired, true},
        {"the clock was set", ITimerCalls::Wake::ClockChanged, true},
        {"nothing to read", ITimerCalls::Wake::Nothing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        heard = 0;
        kernel.armed.clear();
        kernel.reads = 0;
        kernel.next = c.wake;
        kernel.WakeUp();
        ASSERT_TRUE(RunUntil([&] { return kernel.reads > 0; }));
        EXPECT_EQ(heard, c.told ? 1 : 0);
        if (c.told) {
            ASSERT_EQ(kernel.armed.size(), 1u) << "armed again";
            EXPECT_EQ(kernel.armed[0], UtcMoment(seconds(computed)))
                << "for a moment computed anew";
        } else {
            EXPECT_TRUE(kernel.armed.empty()) << "the armed timer still stands";
        }
        watch.reset();
    }
}

TEST_F(Seam, AfterAClockChangeTheListenerSeesTheZoneOfNow)
{
    const char* old = std::getenv("TZ");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "UTC0", 1);
    ReloadTimeZone();
    Start();
    // A new zone, which the C library only takes up when asked to.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    const std::int64_t lateJune1Utc = 1780354800; // 2026-06-01 23:00 UTC
    std::chrono::year_month_day seen{};
    watch->Watch([&] { seen = SystemCalendar().DateAt(lateJune1Utc); });
    kernel.next = ITimerCalls::Wake::ClockChanged;
    kernel.WakeUp();
    ASSERT_TRUE(RunUntil([&] { return kernel.reads > 0; }));
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    ReloadTimeZone();
    EXPECT_EQ(seen, year{2026} / 6 / 2);
}

TEST_F(Seam, ANewZoneFileIsAClockChange)
{
    WriteBytes(tmp / "localtime", "old zone");
    Start();
    const std::size_t armedAtStart = kernel.armed.size();
    WriteBytes(tmp / "localtime.new", "new zone");
    std::filesystem::rename(tmp / "localtime.new", tmp / "localtime");
    ASSERT_TRUE(RunUntil([&] { return heard > 0; })) << "the zone change went unheard";
    EXPECT_EQ(kernel.armed.size(), armedAtStart + 1);
    EXPECT_EQ(kernel.reads, 0) << "the timer itself did not wake";
}

} // namespace

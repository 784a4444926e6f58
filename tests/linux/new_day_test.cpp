// When a new day begins and whether a wake-up brought one, on the C
// library's calendar under zone rules given as POSIX TZ strings, so that no
// zone database and no change to the machine's clock or zone is needed.
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "core/NewDay.h"
#include "platform/LocalCalendar.h"

using namespace pictoday;
using namespace std::chrono;

namespace {

// Central Europe: summer time from the last Sunday of March 02:00 to the
// last Sunday of October 03:00 (29 March and 25 October in 2026).
const char* kEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Summer time starts at 24:00 on the first Saturday of September, so 6
// September 2026 has no 00:00, and ends at 24:00 on the first Saturday of
// April, so 4 April 2026 has 23:00 to 24:00 twice.
const char* kNoMidnight = "<-04>4<-03>,M9.1.6/24,M4.1.6/24";

// Sets the process's zone for one scope.
class Zone {
public:
    explicit Zone(const char* rules)
    {
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        Set(rules);
    }
    ~Zone()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        ReloadTimeZone();
    }
    static void Set(const char* rules)
    {
        setenv("TZ", rules, 1);
        ReloadTimeZone();
    }

private:
    std::optional<std::string> saved_;
};

std::int64_t Utc(int y, unsigned m, unsigned d, int h, int min = 0, int s = 0)
{
    return (sys_days{year{y} / m / d} + hours{h} + minutes{min} + seconds{s})
        .time_since_epoch()
        .count();
}

std::string Text(std::int64_t t)
{
    const std::time_t seconds = std::time_t(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%F %TZ", &utc);
    return text;
}

} // namespace

TEST(NextDayStart, IsTheFirstSecondOfTheNextLocalDate)
{
    const struct {
        const char* what;
        const char* zone;
        std::int64_t now, expected;
    } cases[] = {
        {"an ordinary day", "UTC0", Utc(2026, 6, 1, 12), Utc(2026, 6, 2, 0)},
        {"summer time", kEurope, Utc(2026, 6, 1, 10), Utc(2026, 6, 1, 22)},
        {"the last second of a day", kEurope, Utc(2026, 6, 1, 21, 59, 59), Utc(2026, 6, 1, 22)},
        {"at midnight: the next one", kEurope, Utc(2026, 6, 1, 22), Utc(2026, 6, 2, 22)},
        {"23-hour day, before the jump", kEurope, Utc(2026, 3, 28, 23, 30), Utc(2026, 3, 29, 22)},
        {"23-hour day, after the jump", kEurope, Utc(2026, 3, 29, 10), Utc(2026, 3, 29, 22)},
        {"25-hour day, the hour twice", kEurope, Utc(2026, 10, 25, 0, 30), Utc(2026, 10, 25, 23)},
        {"25-hour day, after", kEurope, Utc(2026, 10, 25, 11), Utc(2026, 10, 25, 23)},
        {"no midnight: 01:00 begins the day", kNoMidnight, Utc(2026, 9, 5, 16), Utc(2026, 9, 6, 4)},
        {"23:00 twice, first time", kNoMidnight, Utc(2026, 4, 5, 2, 30), Utc(2026, 4, 5, 4)},
        {"23:00 twice, second time", kNoMidnight, Utc(2026, 4, 5, 3, 30), Utc(2026, 4, 5, 4)},
        {"31 December", kEurope, Utc(2026, 12, 31, 12), Utc(2026, 12, 31, 23)},
        {"28 February of a leap year", "UTC0", Utc(2028, 2, 28, 12), Utc(2028, 2, 29, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Zone zone(c.zone);
        const std::int64_t start = NextDayStart(c.now, SystemCalendar());
        EXPECT_EQ(Text(start), Text(c.expected));
        EXPECT_GT(SystemCalendar().DateAt(start), SystemCalendar().DateAt(c.now));
        EXPECT_EQ(SystemCalendar().DateAt(start - 1), SystemCalendar().DateAt(c.now));
    }
}

// A calendar whose midnights are off by a given amount, as a C library may
// place a midnight that does not exist: the answer must not follow it.
class SkewedMidnights final : public ILocalCalendar {
public:
    explicit SkewedMidnights(std::int64_t skew) : skew_(skew) {}
    year_month_day DateAt(std::int64_t t) const override
    {
        return year_month_day{floor<days>(sys_seconds{seconds{t}})};
    }
    std::int64_t MidnightOf(const year_month_day& day) const override
    {
        return sys_seconds{sys_days{day}}.time_since_epoch().count() + skew_;
    }

private:
    std::int64_t skew_;
};

TEST(NextDayStart, AMidnightPlacedWronglyIsOnlyAHint)
{
    const std::int64_t now = Utc(2026, 6, 1, 23, 30);
    for (const std::int64_t skew : {-3600, -1, 1, 3600, -2 * 24 * 3600, 5 * 3600}) {
        SCOPED_TRACE(skew);
        EXPECT_EQ(Text(NextDayStart(now, SkewedMidnights(skew))), Text(Utc(2026, 6, 2, 0)));
    }
}

TEST(DayWatch, AppliesOnAnotherDateOnly)
{
    const struct {
        const char* what;
        const char* shownZone;
        std::int64_t shown;
        const char* wakeZone;
        std::int64_t wake;
        bool apply;
    } cases[] = {
        {"midnight passes", kEurope, Utc(2026, 6, 1, 6), kEurope, Utc(2026, 6, 1, 22), true},
        {"a second before midnight", kEurope, Utc(2026, 6, 1, 6), kEurope,
         Utc(2026, 6, 1, 21, 59, 59), false},
        {"clocks forward, same day", kEurope, Utc(2026, 3, 28, 23, 30), kEurope,
         Utc(2026, 3, 29, 1), false},
        {"clocks forward, next midnight", kEurope, Utc(2026, 3, 28, 23, 30), kEurope,
         Utc(2026, 3, 29, 22), true},
        {"clocks back, the hour again", kEurope, Utc(2026, 10, 25, 0, 30), kEurope,
         Utc(2026, 10, 25, 1, 30), false},
        {"no midnight, day begins at 01:00", kNoMidnight, Utc(2026, 9, 5, 16), kNoMidnight,
         Utc(2026, 9, 6, 4), true},
        {"clock set back over midnight", kEurope, Utc(2026, 6, 1, 22, 5), kEurope,
         Utc(2026, 6, 1, 21, 50), true},
        {"clock set back within the day", kEurope, Utc(2026, 6, 1, 12), kEurope, Utc(2026, 6, 1, 8),
         false},
        {"zone moved east over midnight", "UTC0", Utc(2026, 6, 1, 23, 30), kEurope,
         Utc(2026, 6, 1, 23, 31), true},
        {"zone moved west over midnight", kEurope, Utc(2026, 6, 1, 22, 30), "UTC0",
         Utc(2026, 6, 1, 22, 31), true},
        {"zone moved, same date", "UTC0", Utc(2026, 6, 1, 10), kEurope, Utc(2026, 6, 1, 10), false},
        {"resume on the same day", kEurope, Utc(2026, 6, 1, 6), kEurope, Utc(2026, 6, 1, 19),
         false},
        {"resume days later", kEurope, Utc(2026, 6, 1, 6), kEurope, Utc(2026, 6, 4, 7), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Zone zone(c.shownZone);
        TDayWatch watch(SystemCalendar().DateAt(c.shown));
        Zone::Set(c.wakeZone);
        const year_month_day today = SystemCalendar().DateAt(c.wake);
        EXPECT_EQ(watch.Changed(today), c.apply);
        EXPECT_EQ(watch.Shown(), today);
        EXPECT_FALSE(watch.Changed(today)) << "one apply for each new date";
    }
}

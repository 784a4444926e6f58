#include "core/NewDay.h"

namespace pictoday {

std::int64_t NextDayStart(std::int64_t now, const ILocalCalendar& calendar)
{
    const Date today = calendar.DateAt(now);
    const auto later = [&](std::int64_t t) { return calendar.DateAt(t) > today; };

    // The zone's own midnight is the answer on nearly every day; it also
    // bounds the search on the others.
    const std::int64_t hint = calendar.MidnightOf(AddDays(today, 1));
    if (hint > now && later(hint) && !later(hint - 1))
        return hint;

    // No local day lasts two days; a zone that skips a whole date still ends
    // the day within that.
    std::int64_t hi = hint > now ? hint : now + 1;
    for (int hours = 0; !later(hi) && hours < 48; ++hours)
        hi += 3600;
    if (!later(hi))
        return now + 24 * 3600; // a calendar that never moves on: look again tomorrow
    std::int64_t lo = now;      // not later; hi is
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        (later(mid) ? hi : lo) = mid;
    }
    return hi;
}

bool TDayWatch::Changed(const Date& today)
{
    if (today == shown_)
        return false;
    shown_ = today;
    return true;
}

} // namespace pictoday

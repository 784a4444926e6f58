#include "schedule/DateKey.h"

namespace pictoday {

namespace {

void AppendPadded(std::string& out, long value, std::size_t width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out += digits;
}

} // namespace

std::string DateKey(const Date& date)
{
    std::string key;
    key.reserve(10);
    AppendPadded(key, long(unsigned(date.day())), 2);
    key += '\\';
    AppendPadded(key, long(unsigned(date.month())), 2);
    key += '\\';
    AppendPadded(key, long(int(date.year())), 4);
    return key;
}

std::string DateKey(LocalMoment moment)
{
    return DateKey(CalendarDay(moment));
}

} // namespace pictoday

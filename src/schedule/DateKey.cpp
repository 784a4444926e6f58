#include "schedule/DateKey.h"

namespace pictoday {

namespace {

// The digits of `value`, at least `width` of them, a minus before them when
// it is negative.
void AppendPadded(std::string& out, long value, std::size_t width)
{
    if (value < 0)
        out += '-';
    unsigned long rest =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (std::size_t(end - at) < width)
        *--at = '0';
    out.append(at, end);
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

/*
 * Checks how text becomes a 32-bit integer, how a moment becomes a day key and how a clock time
 * becomes a seed. The integer and key tests walk tables of inputs and expected results, so a new
 * rule is one more row, and the trace shows the text or key of the row that failed. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include "core/IntConv.h"
#include "core/Random.h"
#include "schedule/DateKey.h"

using namespace pictoday;
using namespace std::chrono;

TEST(IntegerText, OnlyTheDecimalAndHexadecimalFormsConvert)
{
    // Hexadecimal forms fill all 32 bits, so $FFFFFFFF is -1, while a decimal must fit the signed
    // range: 2147483648 is refused.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"-1", -1},
        {"+5", 5},
        {"   42", 42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1F", 31},
        {"x1f", 31},
        {"X10", 16},
        {"0x1F", 31},
        {"0XfF", 255},
        {"  $10", 16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000001", 1}, // leading zeros are not significant
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"5 ", std::nullopt},  // nothing may follow
        {"\t5", std::nullopt}, // only blanks lead
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"-$10", std::nullopt}, // no sign before a hexadecimal form
        {"+0x10", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$100000000", std::nullopt}, // nine significant digits
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInt32(c.text), c.value);
        // No row converts to 77, so the default cannot be mistaken for a parsed value.
        EXPECT_EQ(StrToIntDef(c.text, 77), c.value.value_or(77));
    }
}

TEST(DateKeys, FixedFormRoundedToTheMillisecond)
{
    const auto at = [](int y, unsigned m, unsigned d, microseconds time) {
        return LocalMoment{local_days{year{y} / month{m} / day{d}}} + time;
    };
    // With 499us left the time is 23:59:59.999501, which rounds up to midnight; with 501us left it
    // is .999499 and stays in the day.
    const struct {
        LocalMoment moment;
        const char* key;
    } cases[] = {
        {at(2004, 3, 5, 0h), "05\\03\\2004"},
        {at(2004, 3, 5, 12h), "05\\03\\2004"},
        {at(2003, 6, 9, 23h + 59min), "09\\06\\2003"},
        {at(2004, 2, 29, 0h), "29\\02\\2004"},
        {at(999, 1, 2, 0h), "02\\01\\0999"},
        {at(33, 11, 20, 0h), "20\\11\\0033"},
        {at(-5, 1, 2, 0h), "02\\01\\-0005"},
        {at(12345, 1, 2, 0h), "02\\01\\12345"},
        // The last half millisecond of a day belongs to the next one.
        {at(2004, 3, 5, 24h - 499us), "06\\03\\2004"},
        {at(2004, 3, 5, 24h - 501us), "05\\03\\2004"},
        {at(2003, 12, 31, 24h - 400us), "01\\01\\2004"},
        {at(2004, 3, 5, 24h - 1us), "06\\03\\2004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(DateKey(c.moment), c.key);
    }
}

TEST(DateKeys, DayStepsCrossMonthAndYearEnds)
{
    // 2004 is a leap year: 14 days reach 29 February and the other 17 give 17 March. A common year
    // would give the 18th.
    const Date start{year{2004}, month{2}, day{15}};
    EXPECT_EQ(DateKey(AddDays(start, 31)), "17\\03\\2004");
    EXPECT_EQ(DateKey(AddDays(Date{year{2003}, month{12}, day{20}}, 31)), "20\\01\\2004");
}

TEST(Seed, IsTheMillisecondOfTheDayInUniversalTime)
{
    // The 999us are cut off, not rounded up as in a day key: the result is 47107250, not 47107251.
    const UtcMoment t = sys_days{year{2026} / 12 / 22} + 13h + 5min + 7s + 250ms + 999us;
    EXPECT_EQ(ClockSeed(t), ((13u * 60 + 5) * 60 + 7) * 1000 + 250);
}

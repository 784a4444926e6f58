#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "core/ByteText.h"

using namespace pictoday;
using namespace std::string_literals;

namespace {

// Shows a text's units, so a failure names the one that differs.
std::string Units(const std::u16string& text)
{
    std::string out;
    for (const char16_t u : text) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%04X ", unsigned(u));
        out += buffer;
    }
    return out;
}

} // namespace

TEST(ByteText, EveryByteStringHasOneTextThatGivesItBack)
{
    const struct {
        std::string bytes;
        std::u16string text;
        const char* what;
    } cases[] = {
        {"", u"", "empty"},
        {"/pics/sea 1.bmp", u"/pics/sea 1.bmp", "ASCII"},
        {"\x01\x7f", u"\x0001\x007f", "edge ASCII bytes stay themselves"},
        {"caf\xc3\xa9.bmp", u"caf\u00e9.bmp", "two-byte UTF-8"},
        {"\xc2\x80\xdf\xbf", u"\u0080\u07ff", "two-byte range ends"},
        {"\xe2\x82\xac\xef\xbf\xbd", u"\u20ac\ufffd", "three bytes, U+FFFD itself"},
        {"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80", u"\u0800\ud7ff\ue000", "three-byte range ends"},
        {"\xf0\x9f\x98\x80", u"\U0001F600", "four bytes: a surrogate pair"},
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF", "the last code point"},
        {"/pictures/caf\xe9.bmp", u"/pictures/caf\xdce9.bmp", "Latin-1"},
        {"\xe9t\xe9", u"\xdce9t\xdce9", "Latin-1 at both ends"},
        {"\x80", u"\xdc80", "lone continuation, lowest"},
        {"a\xbf"
         "b",
         u"a\xdcbf"
         "b",
         "lone continuation, highest"},
        {"\xc3", u"\xdcc3", "two-byte lead at the end"},
        {"\xe2\x82", u"\xdce2\xdc82", "three-byte sequence cut short"},
        {"\xf0\x9f\x98", u"\xdcf0\xdc9f\xdc98", "four-byte sequence cut short"},
        {"\xe2\x82"
         "a",
         u"\xdce2\xdc82"
         "a",
         "cut short by ASCII"},
        {"\xc3\xc3\xa9", u"\xdcc3\u00e9", "a lead, then a whole sequence"},
        {"\xc0\xaf", u"\xdcc0\xdcaf", "overlong two bytes"},
        {"\xc1\xbf", u"\xdcc1\xdcbf", "overlong two bytes, highest"},
        {"\xe0\x80\xaf", u"\xdce0\xdc80\xdcaf", "overlong three bytes"},
        {"\xf0\x80\x80\xaf", u"\xdcf0\xdc80\xdc80\xdcaf", "overlong four bytes"},
        {"\xed\xa0\x80", u"\xdced\xdca0\xdc80", "an encoded high surrogate"},
        {"\xed\xb3\xa9", u"\xdced\xdcb3\xdca9", "an encoded escape is no escape"},
        {"\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80", "beyond U+10FFFF"},
        {"\xf5\x80\x80\x80", u"\xdcf5\xdc80\xdc80\xdc80", "lead byte beyond U+10FFFF"},
        {"\xfe\xff", u"\xdcfe\xdcff", "bytes that never occur in UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Units(DecodeBytes(c.bytes)), Units(c.text));
        EXPECT_EQ(EncodeText(c.text), c.bytes);
        EXPECT_EQ(EncodeText(DecodeBytes(c.bytes)), c.bytes);
    }
}

TEST(ByteText, AllShortAndManyLongByteStringsComeBackUnchanged)
{
    std::string bytes(2, '\0');
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            bytes[0] = char(a);
            bytes[1] = char(b);
            ASSERT_EQ(EncodeText(DecodeBytes(bytes)), bytes) << a << ' ' << b;
            ASSERT_EQ(EncodeText(DecodeBytes(bytes.substr(1))), bytes.substr(1));
        }
    // Random strings weighted towards UTF-8 lead and continuation bytes.
    std::mt19937 random(20040229);
    const unsigned char pool[] = {'a',  '/',  0x80, 0x9f, 0xa0, 0xbf, 0xc2, 0xdf, 0xe0,
                                  0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, 0x00, 0x7f};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 1), length(1, 12);
    for (int round = 0; round < 100000; ++round) {
        std::string s(length(random), '\0');
        for (char& c : s)
            c = char(pool[pick(random)]);
        const std::u16string text = DecodeBytes(s);
        ASSERT_LE(text.size(), s.size());
        ASSERT_EQ(EncodeText(text), s);
    }
}

TEST(ByteText, TextsThatNoDecodingGivesStillEncode)
{
    // Lone surrogates outside the escapes (pasted from elsewhere) become
    // U+FFFD rather than bytes that could pass for another name.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"a\xd800"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        {u"\xdc7f", "\xef\xbf\xbd"},
        {u"\xdbff", "\xef\xbf\xbd"},
        {u"\xd83d\xde00", "\xf0\x9f\x98\x80"},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(EncodeText(text), bytes) << Units(text);
}

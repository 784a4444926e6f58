#include "core/ByteText.h"

namespace pictoday {

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of rest, or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t SequenceLength(std::string_view rest)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (rest.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(at(i)))
            return 0;
    return length;
}

void Put(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::size_t DecodeBytes(std::string_view bytes, char16_t* out)
{
    char16_t* const start = out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = [&](std::size_t k) {
            return char32_t(static_cast<unsigned char>(bytes[i + k]));
        };
        const std::size_t length = SequenceLength(bytes.substr(i));
        switch (length) {
        case 0:
            *out++ = char16_t(kByteEscape + b(0));
            i += 1;
            continue;
        case 1:
            *out++ = char16_t(b(0));
            break;
        case 2:
            *out++ = char16_t(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
            break;
        case 3:
            *out++ = char16_t(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
            break;
        default: {
            const char32_t c = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) |
                               ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
            *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        }
        i += length;
    }
    return std::size_t(out - start);
}

std::u16string DecodeBytes(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    text.resize(DecodeBytes(bytes, text.data()));
    return text;
}

std::string EncodeText(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            Put(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (const int byte = EscapedByte(u); byte >= 0) {
            out += char(byte);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            Put(out, 0xFFFD);
        } else {
            Put(out, u);
        }
    }
    return out;
}

} // namespace pictoday

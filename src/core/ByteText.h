#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pictoday {

// Texts are bytes; widgets hold UTF-16. Valid UTF-8 decodes as such and
// every byte that is not part of a valid sequence becomes the lone low
// surrogate U+DC00 + byte, which encodes back to that byte, so any byte
// string survives the trip to a widget and back unchanged. Lone surrogates
// cannot be typed, and valid UTF-8 never yields one, so nothing a user
// enters is taken for an escaped byte.

inline constexpr char16_t kByteEscape = 0xDC00;

// A byte value a decoded text stands for, or -1 for an ordinary unit.
inline int EscapedByte(char16_t unit)
{
    return unit >= kByteEscape + 0x80 && unit <= kByteEscape + 0xFF ? int(unit - kByteEscape) : -1;
}

// Writes the UTF-16 form of the bytes to out, which has room for
// bytes.size() units (never more are needed); returns the units written.
std::size_t DecodeBytes(std::string_view bytes, char16_t* out);
std::u16string DecodeBytes(std::string_view bytes);

// The bytes a text stands for. Escaped bytes come back as themselves;
// any other unpaired surrogate, which no decoding yields, becomes U+FFFD.
std::string EncodeText(std::u16string_view text);

} // namespace pictoday

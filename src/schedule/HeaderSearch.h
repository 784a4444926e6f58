#pragma once
// How the INI engine reads its bytes: the lines, and the searches for a
// section's header, with a fast path on processors that have AVX2 and the
// portable loop beside it (SearchTesting.h sends a test through either).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"

namespace pictoday::ini {

inline constexpr std::size_t npos = std::string::npos;

bool HoldsLineBreak(std::string_view text);
bool HoldsLetter(std::string_view text);

// Inline, as LineAt is: a read of a day walks its lines, and a call per
// byte would cost more than the walk.
constexpr bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

struct Line {
    std::size_t end;  // where its text ends
    std::size_t next; // where the next line starts
};

// The first CR or LF from `pos` on, or the end of the text.
inline std::size_t BreakFrom(std::string_view text, std::size_t pos)
{
    const std::size_t size = text.size();
    for (;;) {
        // Eight bytes at a time while none is below CR, as text mostly is:
        // the top bit of each byte of `low` is set where a byte below 0x0e
        // sits, and at a byte after one.
        if constexpr (std::endian::native == std::endian::little) {
            for (; pos + 8 <= size; pos += 8) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + pos, 8);
                const std::uint64_t low =
                    (word - 0x0e0e0e0e0e0e0e0eull) & ~word & 0x8080808080808080ull;
                if (low != 0) {
                    pos += std::size_t(std::countr_zero(low)) / 8;
                    break;
                }
            }
        }
        // A break, a tab or another control byte, or the last bytes.
        const std::size_t stop = std::min(size, pos + 8);
        for (; pos < stop; ++pos)
            if (IsBreak(text[pos]))
                return pos;
        if (pos == size)
            return size;
    }
}

// The line starting at `pos`, split as TIniFile32::SplitLines does.
inline Line LineAt(std::string_view text, std::size_t pos)
{
    const std::size_t end = BreakFrom(text, pos);
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r')
        ++next;
    if (next < text.size() && text[next] == '\n')
        ++next;
    return {end, next};
}

// True when the text is exactly its lines joined with CR LF.
bool IsJoined(std::string_view text);

// Offset of the first line equal to `header`, ignoring ASCII case; npos
// when there is none.
std::size_t FindHeaderLine(std::string_view text, std::string_view header);

// The header looked for while a read brings the file in, each part while it
// is still in the processor's cache. Headers with letters are left to the
// search after the read. It never stops a read: whoever needs more than the
// header's place watches on top of it.
class HeaderSearchOnRead final : public ReadObserver {
public:
    explicit HeaderSearchOnRead(std::string header) : header_(std::move(header)) {}

    bool Arrived(std::string_view text) override;
    // Found in the bytes so far; Result then gives where.
    bool Found() const { return found_; }

    // The header's offset in the whole file, as FindHeaderLine gives it.
    std::size_t Result(std::string_view text) const;

private:
    std::string header_;
    std::size_t from_ = 0; // no whole-line match starts before this
    bool found_ = false;
};

} // namespace pictoday::ini

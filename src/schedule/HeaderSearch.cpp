#include "schedule/HeaderSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/PlainText.h"
#include "schedule/SearchTesting.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
// Not on Windows: GCC there cannot align the stack for spilled AVX registers.
#define PICTODAY_AVX2 1
#include <immintrin.h>
#endif

namespace pictoday {

namespace ini {

namespace {

using text::LowerAscii;

bool portableOnly = false;

// From `from` on, every CR has an LF after it and every LF a CR before it.
bool IsJoinedPortable(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i + 1 < text.size(); ++i)
        if ((text[i] == '\r') != (text[i + 1] == '\n'))
            return false;
    return true;
}

#ifdef PICTODAY_AVX2

bool HaveAvx2()
{
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return have;
}

__attribute__((target("avx2"), always_inline)) inline __m256i Load32(const char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) bool IsJoinedAvx2(std::string_view text)
{
    const char* d = text.data();
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    __m256i wrong = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 33 <= text.size(); i += 32) {
        const __m256i here = Load32(d + i);
        const __m256i after = Load32(d + i + 1);
        wrong = _mm256_or_si256(
            wrong, _mm256_xor_si256(_mm256_cmpeq_epi8(here, cr), _mm256_cmpeq_epi8(after, lf)));
    }
    return _mm256_testz_si256(wrong, wrong) && IsJoinedPortable(text, i);
}

// The needle's bytes the search compares first, each set in every lane.
struct Probes {
    std::size_t o1, o2;
    __m256i first, b1, b2;
};

// For each of the 32 starts at p, all ones where the bytes at o1 and o2
// are the needle's, and also the first byte when `first` is set.
__attribute__((target("avx2"), always_inline)) inline __m256i Match(const char* p, const Probes& q,
                                                                    bool first)
{
    __m256i m = _mm256_and_si256(_mm256_cmpeq_epi8(Load32(p + q.o1), q.b1),
                                 _mm256_cmpeq_epi8(Load32(p + q.o2), q.b2));
    if (first)
        m = _mm256_and_si256(m, _mm256_cmpeq_epi8(Load32(p), q.first));
    return m;
}

__attribute__((target("avx2"), always_inline)) inline bool NoneOf128(const char* p, const Probes& q,
                                                                     bool first)
{
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(Match(p, q, first), Match(p + 32, q, first)),
                        _mm256_or_si256(Match(p + 64, q, first), Match(p + 96, q, first)));
    return _mm256_testz_si256(any, any);
}

// Whether the needle's bytes are at p, told by two words where it has 8 to
// 16 bytes, as a header does: no call for the starts that pass the sieve.
inline bool NeedleAt(const char* p, std::string_view needle)
{
    const std::size_t n = needle.size();
    if (n < 8 || n > 16)
        return std::memcmp(p, needle.data(), n) == 0;
    std::uint64_t text[2], wanted[2];
    std::memcpy(&text[0], p, 8);
    std::memcpy(&text[1], p + n - 8, 8);
    std::memcpy(&wanted[0], needle.data(), 8);
    std::memcpy(&wanted[1], needle.data() + n - 8, 8);
    return text[0] == wanted[0] && text[1] == wanted[1];
}

// text.find(needle, from) for needles of 4 bytes or more, 128 starts at a
// time. The schedule's headers differ mostly in the day's and the year's
// last digits, so those two bytes sift the starts; where both match, the
// first byte is checked too, which drops the digits of a header one byte off.
__attribute__((target("avx2"))) std::size_t FindAvx2(std::string_view text, std::string_view needle,
                                                     std::size_t from)
{
    const char* d = text.data();
    const std::size_t size = text.size(), n = needle.size();
    if (from > size || size - from < n)
        return npos;
    const std::size_t last = size - n;
    const Probes q{2, n - 2, _mm256_set1_epi8(needle[0]), _mm256_set1_epi8(needle[2]),
                   _mm256_set1_epi8(needle[n - 2])};
    std::size_t s = from;
    for (; s + q.o2 + 128 <= size; s += 128) {
        const char* p = d + s;
        if (NoneOf128(p, q, false) || NoneOf128(p, q, true))
            continue;
        for (std::size_t part = 0; part < 128; part += 32) {
            auto hits = std::uint32_t(_mm256_movemask_epi8(Match(p + part, q, true)));
            for (; hits != 0; hits &= hits - 1) {
                const std::size_t at = s + part + unsigned(__builtin_ctz(hits));
                if (at <= last && NeedleAt(d + at, needle))
                    return at;
            }
        }
    }
    return text.find(needle, s);
}

#endif

std::size_t Find(std::string_view text, std::string_view needle, std::size_t from)
{
#ifdef PICTODAY_AVX2
    if (needle.size() >= 4 && !portableOnly && HaveAvx2())
        return FindAvx2(text, needle, from);
#endif
    return text.find(needle, from);
}

// Without letters, case does not matter: the first occurrence from `from`
// on that fills a whole line is the first line equal to the header there.
std::size_t FindWholeLine(std::string_view text, std::string_view header, std::size_t from)
{
    for (std::size_t at = Find(text, header, from); at != npos; at = Find(text, header, at + 1)) {
        const std::size_t end = at + header.size();
        if ((at == 0 || IsBreak(text[at - 1])) && (end == text.size() || IsBreak(text[end])))
            return at;
    }
    return npos;
}

} // namespace

bool HoldsLineBreak(std::string_view text)
{
    return BreakFrom(text, 0) != text.size();
}

bool HoldsLetter(std::string_view text)
{
    for (const char c : text)
        if (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z')
            return true;
    return false;
}

// True when the text is exactly its lines joined with CR LF.
bool IsJoined(std::string_view text)
{
    if (text.empty())
        return true;
    if (text.size() < 2 || text[0] == '\n' || text[text.size() - 2] != '\r' || text.back() != '\n')
        return false;
#ifdef PICTODAY_AVX2
    if (!portableOnly && HaveAvx2())
        return IsJoinedAvx2(text);
#endif
    return IsJoinedPortable(text, 0);
}

// Offset of the first line equal to `header`, ignoring ASCII case.
std::size_t FindHeaderLine(std::string_view text, std::string_view header)
{
    if (HoldsLineBreak(header))
        return npos;
    if (HoldsLetter(header)) {
        for (std::size_t pos = 0; pos < text.size();) {
            const Line line = LineAt(text, pos);
            if (text::SameName(text.substr(pos, line.end - pos), header))
                return pos;
            pos = line.next;
        }
        return npos;
    }
    return FindWholeLine(text, header, 0);
}

bool HeaderSearchOnRead::Arrived(std::string_view text)
{
    while (!found_) {
        const std::size_t at = Find(text, header_, from_);
        if (at == npos) {
            // A start this close to the end may yet match.
            if (text.size() >= header_.size())
                from_ = std::max(from_, text.size() - header_.size() + 1);
            return false;
        }
        const std::size_t end = at + header_.size();
        if (end == text.size()) {
            from_ = at; // whether its line ends here is not known yet
            return false;
        }
        if ((at == 0 || IsBreak(text[at - 1])) && IsBreak(text[end])) {
            found_ = true;
            from_ = at;
            return false;
        }
        from_ = at + 1;
    }
    return false;
}

std::size_t HeaderSearchOnRead::Result(std::string_view text) const
{
    return found_ ? from_ : FindWholeLine(text, header_, from_);
}

} // namespace ini

void UsePortableSearch(bool portable)
{
    ini::portableOnly = portable;
}

} // namespace pictoday

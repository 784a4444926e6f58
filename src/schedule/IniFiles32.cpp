#include "schedule/IniFiles32.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/Errors.h"
#include "core/IntConv.h"
#include "core/PlainText.h"
#include "schedule/SearchTesting.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
// Not on Windows: GCC there cannot align the stack for spilled AVX registers.
#define PICTODAY_AVX2 1
#include <immintrin.h>
#endif

namespace pictoday {

namespace {

constexpr std::size_t npos = std::string::npos;

using text::LowerAscii;

bool portableOnly = false;

bool HoldsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != npos;
}

bool HoldsLetter(std::string_view text)
{
    for (const char c : text)
        if (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z')
            return true;
    return false;
}

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

struct Line {
    std::size_t end;  // where its text ends
    std::size_t next; // where the next line starts
};

// The line starting at `pos`, split as SplitLines does.
Line LineAt(std::string_view text, std::size_t pos)
{
    std::size_t end = pos;
    while (end < text.size() && !IsBreak(text[end]))
        ++end;
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r')
        ++next;
    if (next < text.size() && text[next] == '\n')
        ++next;
    return {end, next};
}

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
                if (at <= last && std::memcmp(d + at, needle.data(), n) == 0)
                    return at;
            }
        }
    }
    return text.find(needle, s);
}

#endif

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

// The header looked for while a read brings the file in, each part while it
// is still in the processor's cache. Headers with letters are left to the
// search after the read.
class HeaderWatch final : public ReadObserver {
public:
    explicit HeaderWatch(std::string header) : header_(std::move(header)) {}

    void Arrived(std::string_view text) override
    {
        while (!found_) {
            const std::size_t at = Find(text, header_, from_);
            if (at == npos) {
                // A start this close to the end may yet match.
                if (text.size() >= header_.size())
                    from_ = std::max(from_, text.size() - header_.size() + 1);
                return;
            }
            const std::size_t end = at + header_.size();
            if (end == text.size()) {
                from_ = at; // whether its line ends here is not known yet
                return;
            }
            if ((at == 0 || IsBreak(text[at - 1])) && IsBreak(text[end])) {
                found_ = true;
                from_ = at;
                return;
            }
            from_ = at + 1;
        }
    }

    // The header's offset in the whole file, as FindHeaderLine gives it.
    std::size_t Result(std::string_view text) const
    {
        return found_ ? from_ : FindWholeLine(text, header_, from_);
    }

private:
    std::string header_;
    std::size_t from_ = 0; // no whole-line match starts before this
    bool found_ = false;
};

// What Save writes for content whose line ends are mixed.
std::string Joined(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const Line line = LineAt(text, pos);
        out.append(text, pos, line.end - pos);
        out += "\r\n";
        pos = line.next;
    }
    return out;
}

} // namespace

void UsePortableSearch(bool portable)
{
    portableOnly = portable;
}

TIniFile32::TIniFile32(std::string path, IFileSystem& files) : path_(std::move(path)), files_(files)
{
    // The read tells whether the file is there; asking first would cost a
    // lookup of the path on every read, which for a month's schedule is
    // a fifth of the time. Only a failed read needs the question.
    if (auto content = files_.ReadWholeFile(path_))
        content_ = std::move(*content);
    else
        OpenFailed();
}

TIniFile32::TIniFile32(std::string path, IFileSystem& files, std::unique_ptr<FileLock> held)
    : TIniFile32(std::move(path), files)
{
    held_ = std::move(held);
}

TIniFile32::TIniFile32(std::string path, IFileSystem& files, FileBuffer& scratch,
                       const std::string& firstSection)
    : path_(std::move(path)), files_(files)
{
    const std::string header = "[" + firstSection + "]";
    std::optional<HeaderWatch> watch;
    if (!HoldsLetter(header) && !HoldsLineBreak(header))
        watch.emplace(header);
    if (!files_.ReadWholeFileInto(path_, scratch, watch ? &*watch : nullptr)) {
        OpenFailed();
        return;
    }
    borrowed_ = &scratch;
    if (watch) {
        lastSection_ = firstSection;
        lastHeader_ = watch->Result(scratch.View());
        haveLast_ = true;
    }
}

// A read that failed where no file is means an empty engine.
void TIniFile32::OpenFailed() const
{
    if (files_.FileExists(path_))
        throw EFOpenError("Cannot open file " + path_);
}

std::vector<std::string> TIniFile32::SplitLines(std::string_view content)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    const std::size_t size = content.size();
    while (pos < size) {
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = size;
        lines.emplace_back(content, pos, end - pos);
        pos = end;
        if (pos < size && content[pos] == '\r')
            ++pos;
        if (pos < size && content[pos] == '\n')
            ++pos;
    }
    return lines;
}

std::string TIniFile32::JoinLines(const std::vector<std::string>& lines)
{
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void TIniFile32::Save() const
{
    const std::string_view text = Text();
    const bool ok = (joined_ || IsJoined(text)) ? files_.WriteWholeFile(path_, text)
                                                : files_.WriteWholeFile(path_, Joined(text));
    if (!ok)
        throw EFCreateError("Cannot create file " + path_);
}

std::size_t TIniFile32::HeaderAt(const std::string& section) const
{
    if (!haveLast_ || section != lastSection_) {
        lastHeader_ = FindHeaderLine(Text(), "[" + section + "]");
        lastSection_ = section;
        haveLast_ = true;
    }
    return lastHeader_;
}

int TIniFile32::SectionIndex(const std::string& section) const
{
    const std::size_t header = HeaderAt(section);
    if (header == npos)
        return -1;
    int index = 0;
    const std::string_view text = Text();
    for (std::size_t pos = 0; pos < header; pos = LineAt(text, pos).next)
        ++index;
    return index;
}

TIniFile32::ScanResult TIniFile32::ScanSection(std::size_t header, const std::string& key) const
{
    const std::string_view text = Text();
    for (std::size_t pos = LineAt(text, header).next; pos < text.size();) {
        const Line span = LineAt(text, pos);
        const std::string_view line = text.substr(pos, span.end - pos);
        const std::size_t eq = line.find('=');
        const std::size_t bracket = line.find('[');
        // A "[" in the name part (or in a line without "=") starts the next
        // section; one inside a value, such as a folder "[2004] Holiday",
        // belongs to that value.
        if (bracket != npos && (eq == npos || bracket < eq))
            return {pos, span.end, false};
        if (eq != npos && eq == key.size() && line.compare(0, eq, key) == 0)
            return {pos, span.end, true};
        pos = span.next;
    }
    return {text.size(), text.size(), false};
}

std::string TIniFile32::ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const
{
    const std::size_t header = HeaderAt(section);
    if (header == npos)
        return defaultValue;
    const ScanResult scan = ScanSection(header, key);
    if (!scan.match)
        return defaultValue;
    const std::size_t value = scan.begin + key.size() + 1;
    return std::string(Text().substr(value, scan.end - value));
}

std::int32_t TIniFile32::ReadInteger(const std::string& section, const std::string& key,
                                     std::int32_t defaultValue) const
{
    return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

void TIniFile32::WriteString(const std::string& section, const std::string& key,
                             const std::string& value)
{
    // A line break would split the entry into lines of another meaning.
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value))
        throw Exception("Cannot store a value holding a line break in file " + path_);

    if (borrowed_) {
        content_.assign(borrowed_->View());
        borrowed_ = nullptr;
    }
    // From here on every line ends in CR LF, so the file is edited in place.
    if (!joined_) {
        if (!IsJoined(content_)) {
            content_ = Joined(content_);
            haveLast_ = false;
        }
        joined_ = true;
    }

    std::string entry;
    entry.reserve(key.size() + value.size() + 3);
    entry.append(key).append("=").append(value).append("\r\n");
    std::size_t header = HeaderAt(section);
    if (header == npos) {
        content_.append("\r\n[");
        header = content_.size() - 1;
        content_.append(section).append("]\r\n").append(entry);
    } else {
        const ScanResult scan = ScanSection(header, key);
        if (scan.match)
            content_.replace(scan.begin, scan.end + 2 - scan.begin, entry);
        else
            content_.insert(scan.begin, entry);
    }
    // Every edit lies after the section's header, so it has not moved and
    // no line before it changed.
    lastSection_ = section;
    lastHeader_ = header;
    haveLast_ = true;
    if (deferred_)
        pending_ = true;
    else
        Save();
}

TIniFile32::DeferredSave::DeferredSave(TIniFile32& ini) : ini_(ini)
{
    ini_.deferred_ = true;
    ini_.pending_ = false;
}

TIniFile32::DeferredSave::~DeferredSave()
{
    ini_.deferred_ = false;
}

void TIniFile32::DeferredSave::Commit()
{
    ini_.deferred_ = false;
    if (std::exchange(ini_.pending_, false))
        ini_.Save();
}

void TIniFile32::WriteInteger(const std::string& section, const std::string& key,
                              std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

} // namespace pictoday

#include "schedule/IniFiles32.h"

#include <optional>
#include <utility>

#include "core/Errors.h"
#include "core/IntConv.h"
#include "schedule/HeaderSearch.h"

namespace pictoday {

namespace {

using ini::FindHeaderLine;
using ini::HoldsLetter;
using ini::HoldsLineBreak;
using ini::IsBreak;
using ini::IsJoined;
using ini::Line;
using ini::LineAt;
using ini::npos;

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

// A read that failed where no file is means an empty engine.
void OpenFailed(IFileSystem& files, const std::string& path)
{
    if (files.FileExists(path))
        throw EFOpenError("Cannot open file " + path);
}

struct ScanResult {
    std::size_t begin; // offset of the line where the scan stopped
    std::size_t end;   // where that line's text ends
    bool match;        // that line holds the key
};

// A line of a section: its name part ends at the first "=", "[" or line
// break, and `stop` is that byte (0 at the end of the text).
struct SectionLine {
    std::size_t nameEnd;
    char stop;
    Line span;
};

SectionLine SectionLineAt(std::string_view text, std::size_t pos)
{
    std::size_t at = pos;
    while (at < text.size() && text[at] != '=' && text[at] != '[' && !IsBreak(text[at]))
        ++at;
    return {at, at < text.size() ? text[at] : '\0', LineAt(text, at)};
}

// A "[" in the name part (or in a line without "=") starts the next
// section; one inside a value, such as a folder "[2004] Holiday", belongs
// to that value.
bool OpensSection(const SectionLine& line)
{
    return line.stop == '[';
}

// The first line of the key in the section whose header line starts at
// `header`, or the line where the section ends.
ScanResult ScanSection(std::string_view text, std::size_t header, std::string_view key)
{
    for (std::size_t pos = LineAt(text, header).next; pos < text.size();) {
        const SectionLine line = SectionLineAt(text, pos);
        if (OpensSection(line))
            return {pos, line.span.end, false};
        if (line.stop == '=' && text.substr(pos, line.nameEnd - pos) == key)
            return {pos, line.span.end, true};
        pos = line.span.next;
    }
    return {text.size(), text.size(), false};
}

} // namespace

TIniFile32::TIniFile32(std::string path, IFileSystem& files) : path_(std::move(path)), files_(files)
{
    // The read tells whether the file is there; asking first would cost a
    // lookup of the path on every read, which for a month's schedule is
    // a fifth of the time. Only a failed read needs the question.
    if (auto content = files_.ReadWholeFile(path_))
        content_ = std::move(*content);
    else
        OpenFailed(files_, path_);
}

TIniFile32::TIniFile32(std::string path, IFileSystem& files, std::unique_ptr<FileLock> held)
    : TIniFile32(std::move(path), files)
{
    held_ = std::move(held);
}

namespace {

// The header line of a section: "[" + its name + "]".
std::string HeaderOf(const std::string& section)
{
    std::string header;
    header.reserve(section.size() + 2);
    header.append(1, '[').append(section).append(1, ']');
    return header;
}

// One with letters is found by the search that ignores case, after the
// read; others are looked for while the bytes arrive.
bool SearchedOnRead(const std::string& header)
{
    return !HoldsLetter(header) && !HoldsLineBreak(header);
}

// A section's values looked for while the bytes arrive. Once the bytes hold
// the section's end or a whole line for each key, the rest of the file
// cannot change them.
class SectionValuesOnRead final : public ReadObserver {
public:
    SectionValuesOnRead(std::string header, std::span<const std::string_view> keys,
                        std::span<std::optional<std::string_view>> values)
        : search_(std::move(header)), keys_(keys), values_(values)
    {
    }

    bool Arrived(std::string_view text) override
    {
        seen_ = text;
        done_ = false;
        search_.Arrived(text);
        if (!search_.Found() || !TIniFile32::ValuesAt(text, search_.Result(text), keys_, values_))
            return false;
        // A value that runs to the end of the bytes may go on in the next.
        for (const auto& value : values_)
            if (value && value->data() + value->size() == text.data() + text.size())
                return false;
        done_ = true;
        return true;
    }

    // True when the values were found in exactly these bytes.
    bool DoneOn(std::string_view text) const
    {
        return done_ && text.data() == seen_.data() && text.size() == seen_.size();
    }
    std::size_t Result(std::string_view text) const { return search_.Result(text); }

private:
    ini::HeaderSearchOnRead search_;
    std::span<const std::string_view> keys_;
    std::span<std::optional<std::string_view>> values_;
    std::string_view seen_;
    bool done_ = false;
};

// The file read into the caller's buffer for an engine on it, and the offset
// of the section's header line there (npos when it has none); nothing where
// no file is.
std::optional<std::size_t> ReadForSection(const std::string& path, IFileSystem& files,
                                          FileBuffer& scratch, const std::string& section)
{
    const std::string header = HeaderOf(section);
    std::optional<ini::HeaderSearchOnRead> search;
    if (SearchedOnRead(header))
        search.emplace(header);
    if (!files.ReadWholeFileInto(path, scratch, search ? &*search : nullptr)) {
        OpenFailed(files, path);
        return std::nullopt;
    }
    return search ? search->Result(scratch.View()) : FindHeaderLine(scratch.View(), header);
}

} // namespace

TIniFile32::TIniFile32(std::string path, IFileSystem& files, FileBuffer& scratch,
                       const std::string& firstSection)
    : path_(std::move(path)), files_(files)
{
    const std::optional<std::size_t> header = ReadForSection(path_, files_, scratch, firstSection);
    if (!header)
        return;
    borrowed_ = &scratch;
    lastSection_ = firstSection;
    lastHeader_ = *header;
    haveLast_ = true;
}

bool TIniFile32::ReadSectionValues(const std::string& path, IFileSystem& files, FileBuffer& scratch,
                                   const std::string& section,
                                   std::span<const std::string_view> keys,
                                   std::span<std::optional<std::string_view>> values)
{
    const std::string header = HeaderOf(section);
    std::optional<SectionValuesOnRead> watch;
    if (SearchedOnRead(header))
        watch.emplace(header, keys, values);
    if (!files.ReadWholeFileInto(path, scratch, watch ? &*watch : nullptr)) {
        for (auto& value : values)
            value.reset();
        OpenFailed(files, path);
        return false;
    }
    // Otherwise looked at once more in the bytes as they stand: the read
    // may have ended on the file's last line, or moved the buffer.
    const std::string_view text = scratch.View();
    if (watch && watch->DoneOn(text))
        return true;
    const std::size_t at = watch ? watch->Result(text) : FindHeaderLine(text, header);
    if (at != npos)
        ValuesAt(text, at, keys, values);
    else
        for (auto& value : values)
            value.reset();
    return true;
}

bool TIniFile32::ValuesAt(std::string_view text, std::size_t header,
                          std::span<const std::string_view> keys,
                          std::span<std::optional<std::string_view>> values)
{
    std::size_t missing = keys.size();
    for (auto& value : values)
        value.reset();
    for (std::size_t pos = LineAt(text, header).next; pos < text.size() && missing != 0;) {
        const SectionLine line = SectionLineAt(text, pos);
        if (OpensSection(line))
            return true;
        if (line.stop == '=') {
            const std::string_view name = text.substr(pos, line.nameEnd - pos);
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (!values[i] && name == keys[i]) {
                    values[i] = text.substr(line.nameEnd + 1, line.span.end - line.nameEnd - 1);
                    --missing;
                }
        }
        pos = line.span.next;
    }
    return missing == 0;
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

std::string TIniFile32::ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const
{
    const std::size_t header = HeaderAt(section);
    if (header == npos)
        return defaultValue;
    const ScanResult scan = ScanSection(Text(), header, key);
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
        const ScanResult scan = ScanSection(content_, header, key);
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

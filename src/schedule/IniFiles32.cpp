#include "schedule/IniFiles32.h"

#include "schedule/Errors.h"
#include "schedule/IntConv.h"

namespace pictoday {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool HoldsLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

TIniFile32::TIniFile32(std::string path, IFileSystem& files)
    : path_(std::move(path)), files_(files)
{
    if (files_.FileExists(path_))
        Load();
}

std::vector<std::string> TIniFile32::SplitLines(const std::string& content)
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

void TIniFile32::Load()
{
    auto content = files_.ReadWholeFile(path_);
    if (!content)
        throw EFOpenError("Cannot open file " + path_);
    lines_ = SplitLines(*content);
}

void TIniFile32::Save() const
{
    if (!files_.WriteWholeFile(path_, JoinLines(lines_)))
        throw EFCreateError("Cannot create file " + path_);
}

int TIniFile32::SectionIndex(const std::string& section) const
{
    const std::string header = "[" + section + "]";
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (EqualsIgnoringCase(lines_[i], header))
            return int(i);
    return -1;
}

TIniFile32::ScanResult TIniFile32::ScanSection(std::size_t header, const std::string& key) const
{
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        const std::size_t eq = line.find('=');
        const std::size_t bracket = line.find('[');
        // A "[" in the name part (or in a line without "=") starts the next
        // section; one inside a value, such as a folder "[2004] Holiday",
        // belongs to that value.
        if (bracket != std::string::npos && (eq == std::string::npos || bracket < eq))
            return {i, false};
        if (eq != std::string::npos && eq == key.size() && line.compare(0, eq, key) == 0)
            return {i, true};
    }
    return {lines_.size(), false};
}

std::string TIniFile32::ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const
{
    const int header = SectionIndex(section);
    if (header < 0)
        return defaultValue;
    const ScanResult scan = ScanSection(std::size_t(header), key);
    if (!scan.match)
        return defaultValue;
    const std::string& line = lines_[scan.index];
    return line.substr(line.find('=') + 1);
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

    const std::string line = key + "=" + value;
    const int header = SectionIndex(section);
    if (header < 0) {
        lines_.emplace_back();
        lines_.push_back("[" + section + "]");
        lines_.push_back(line);
    } else {
        const ScanResult scan = ScanSection(std::size_t(header), key);
        if (scan.match)
            lines_[scan.index] = line;
        else
            lines_.insert(lines_.begin() + std::ptrdiff_t(scan.index), line);
    }
    Save();
}

void TIniFile32::WriteInteger(const std::string& section, const std::string& key,
                              std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

} // namespace pictoday

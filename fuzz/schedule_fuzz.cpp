// The schedule engine on arbitrary files and arbitrary reads and writes:
// the file on disk is always the engine's lines joined with CR LF, a value
// written under a plain key is what the next read gives back, and every
// read and write agrees with a plain model that works on the split lines.
// Every write rewrites the whole file, so an input's cost grows with its
// operations times the file's size: the operations are capped, and each
// check costs one pass over the bytes, so that no input of any length
// takes long.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MemoryFileSystem.h"
#include "core/Errors.h"
#include "core/IntConv.h"
#include "schedule/IniFiles32.h"

using pictoday::TIniFile32;

namespace {

const std::string kFile = "/data/shedule.dat";
// A default no file can hold: the engine never stores a line break.
const std::string kMissing = "\n";
// Enough for every kind of sequence; past it an input only grows the file.
constexpr int kMaxOperations = 2000;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Short strings over an alphabet that hits the engine's special characters
// often; the rest of the time any bytes at all.
std::string Text(FuzzedDataProvider& in)
{
    static const char alphabet[] = "[]=\r\n aAbB0\\";
    if (in.ConsumeBool())
        return in.ConsumeRandomLengthString(24);
    std::string s;
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < n; ++i)
        s += alphabet[in.ConsumeIntegralInRange<std::size_t>(0, sizeof alphabet - 2)];
    return s;
}

bool PlainKey(const std::string& key)
{
    return key.find_first_of("=[") == std::string::npos;
}

// The engine's rules, one line at a time, with nothing clever: the header
// search and the in-place edits of the engine must give the same answers.
namespace model {

using Lines = std::vector<std::string>;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

int SectionIndex(const Lines& lines, const std::string& section)
{
    const std::string header = "[" + section + "]";
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (SameIgnoringCase(lines[i], header))
            return int(i);
    return -1;
}

// Where the scan of the section from `header` stops, and whether the key is there.
std::pair<std::size_t, bool> Scan(const Lines& lines, std::size_t header, const std::string& key)
{
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        const std::size_t eq = lines[i].find('=');
        const std::size_t bracket = lines[i].find('[');
        if (bracket != std::string::npos && (eq == std::string::npos || bracket < eq))
            return {i, false};
        if (eq == key.size() && lines[i].compare(0, eq, key) == 0)
            return {i, true};
    }
    return {lines.size(), false};
}

std::string Read(const Lines& lines, const std::string& section, const std::string& key,
                 const std::string& missing)
{
    const int header = SectionIndex(lines, section);
    if (header < 0)
        return missing;
    const auto [at, found] = Scan(lines, std::size_t(header), key);
    return found ? lines[at].substr(key.size() + 1) : missing;
}

void Write(Lines& lines, const std::string& section, const std::string& key,
           const std::string& value)
{
    const int header = SectionIndex(lines, section);
    if (header < 0) {
        lines.insert(lines.end(), {"", "[" + section + "]", key + "=" + value});
        return;
    }
    const auto [at, found] = Scan(lines, std::size_t(header), key);
    if (found)
        lines[at] = key + "=" + value;
    else
        lines.insert(lines.begin() + std::ptrdiff_t(at), key + "=" + value);
}

} // namespace model

// The engine saves what it holds, so the file stands for its lines.
void CheckFile(const MemoryFileSystem& files, const model::Lines& lines)
{
    const auto it = files.files.find(kFile);
    if (it == files.files.end() || it->second != TIniFile32::JoinLines(lines))
        Fail("file differs from the model's lines joined with CR LF");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    MemoryFileSystem files;
    files.folders.insert("/data/");
    const std::string initial = in.ConsumeRandomLengthString(512);
    if (in.ConsumeBool())
        files.files[kFile] = initial;

    TIniFile32 ini(kFile, files);
    model::Lines lines;
    if (files.FileExists(kFile))
        lines = TIniFile32::SplitLines(initial);
    if (ini.Lines() != lines)
        Fail("loaded lines differ from the file split");

    // Sections met before come back often, so that lookups find headers
    // anywhere in a growing file and not only at its end.
    std::vector<std::string> sections;
    std::string lastKey;
    pictoday::FileBuffer scratch;
    bool saved = false;
    for (int op = 0; op < kMaxOperations && in.remaining_bytes() > 0; ++op) {
        const bool again = !sections.empty() && in.ConsumeBool();
        const std::string section =
            again ? sections[in.ConsumeIntegralInRange<std::size_t>(0, sections.size() - 1)]
                  : Text(in);
        if (!again)
            sections.push_back(section);
        const std::string key = Text(in);
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
        case 1: {
            const bool integer = in.ConsumeBool();
            const std::int32_t number = in.ConsumeIntegral<std::int32_t>();
            const std::string value = integer ? std::to_string(number) : Text(in);
            const std::size_t savesBefore = files.saveCount;
            try {
                if (integer)
                    ini.WriteInteger(section, key, number);
                else
                    ini.WriteString(section, key, value);
            } catch (const pictoday::Exception&) {
                if ((section + key + value).find_first_of("\r\n") == std::string::npos)
                    Fail("a write without line breaks was refused");
                if (files.saveCount != savesBefore || ini.Lines() != lines)
                    Fail("a refused write changed something");
                break;
            }
            if (files.saveCount != savesBefore + 1)
                Fail("a write did not save exactly once");
            saved = true;
            model::Write(lines, section, key, value);
            if (PlainKey(key) && ini.ReadString(section, key, kMissing) != value)
                Fail("read after write gives another value");
            if (integer && PlainKey(key) && ini.ReadInteger(section, key, number ^ 1) != number)
                Fail("integer read after write gives another value");
            break;
        }
        case 2: {
            const std::string got = ini.ReadString(section, key, kMissing);
            if (got != model::Read(lines, section, key, kMissing))
                Fail("a read gives another value than the model's");
            if (got != kMissing && got.find_first_of("\r\n") != std::string::npos)
                Fail("a read value holds a line break");
            const std::int32_t n = ini.ReadInteger(section, key, 7);
            if (n != pictoday::StrToIntDef(got == kMissing ? "" : got, 7))
                Fail("ReadInteger is not StrToIntDef of ReadString");
            // The same section read from the file without an engine, two keys
            // in one walk, as a day is read: the bytes may come in parts of
            // any size, and the read stops once both values are in.
            const std::string_view keys[] = {key, lastKey};
            std::optional<std::string_view> values[2];
            files.readPart = in.ConsumeIntegralInRange<std::size_t>(0, 17);
            TIniFile32::ReadSectionValues(kFile, files, scratch, section, keys, values);
            files.readPart = 0;
            for (std::size_t i = 0; i < 2; ++i)
                if ((values[i] ? std::string(*values[i]) : kMissing) !=
                    model::Read(lines, section, std::string(keys[i]), kMissing))
                    Fail("the read of one section gives another value than the model's");
            break;
        }
        default:
            if (ini.SectionIndex(section) != model::SectionIndex(lines, section))
                Fail("section index differs from the model's");
            break;
        }
        lastKey = key;
        if (saved)
            CheckFile(files, lines);
    }
    if (ini.Lines() != lines)
        Fail("the engine holds other lines than the model's");
    if (saved && TIniFile32::SplitLines(files.files[kFile]) != lines)
        Fail("the saved file does not load as the same lines");
    return 0;
}

// The schedule engine on arbitrary files and arbitrary reads and writes:
// the file on disk is always the engine's lines joined with CR LF, and a
// value written under a plain key is what the next read gives back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstdio>

#include "../tests/unit/MemoryFileSystem.h"
#include "schedule/Errors.h"
#include "schedule/IniFiles32.h"
#include "schedule/IntConv.h"

using pictoday::TIniFile32;

namespace {

const std::string kFile = "/data/shedule.dat";
// A default no file can hold: the engine never stores a line break.
const std::string kMissing = "\n";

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

bool PlainKey(const std::string& key) { return key.find_first_of("=[") == std::string::npos; }

void CheckFile(MemoryFileSystem& files, const TIniFile32& ini)
{
    const auto content = files.ReadWholeFile(kFile);
    if (!content || *content != TIniFile32::JoinLines(ini.Lines()))
        Fail("file differs from the lines joined with CR LF");
    if (TIniFile32::SplitLines(*content) != ini.Lines())
        Fail("the saved file does not load as the same lines");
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
    if (files.FileExists(kFile) && ini.Lines() != TIniFile32::SplitLines(initial))
        Fail("loaded lines differ from the file split");

    bool saved = false;
    while (in.remaining_bytes() > 0) {
        const std::string section = Text(in);
        const std::string key = Text(in);
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
        case 1: {
            const bool integer = in.ConsumeBool();
            const std::int32_t number = in.ConsumeIntegral<std::int32_t>();
            const std::string value = integer ? std::to_string(number) : Text(in);
            const auto before = ini.Lines();
            const std::size_t savesBefore = files.saveCount;
            try {
                if (integer)
                    ini.WriteInteger(section, key, number);
                else
                    ini.WriteString(section, key, value);
            } catch (const pictoday::Exception&) {
                if ((section + key + value).find_first_of("\r\n") == std::string::npos)
                    Fail("a write without line breaks was refused");
                if (ini.Lines() != before || files.saveCount != savesBefore)
                    Fail("a refused write changed something");
                break;
            }
            saved = true;
            if (PlainKey(key) && ini.ReadString(section, key, kMissing) != value)
                Fail("read after write gives another value");
            if (integer && PlainKey(key) && ini.ReadInteger(section, key, number ^ 1) != number)
                Fail("integer read after write gives another value");
            break;
        }
        case 2: {
            const std::string got = ini.ReadString(section, key, kMissing);
            if (got != kMissing && got.find_first_of("\r\n") != std::string::npos)
                Fail("a read value holds a line break");
            const std::int32_t n = ini.ReadInteger(section, key, 7);
            if (n != pictoday::StrToIntDef(got == kMissing ? "" : got, 7))
                Fail("ReadInteger is not StrToIntDef of ReadString");
            break;
        }
        default:
            if (int(ini.Lines().size()) <= ini.SectionIndex(section))
                Fail("section index past the end");
            break;
        }
        if (saved)
            CheckFile(files, ini);
    }
    return 0;
}

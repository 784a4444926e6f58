// The user store's REGEDIT4 reader on arbitrary text. Whatever it reads, the
// text it would write for that must read back clean as the very same keys
// and values, and write again as the same text. Values set through the
// store, with any type and bytes, must also come back byte for byte.
#include "platform/linux/regedit_hive.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>

namespace {

using namespace pictoday;
using namespace pictoday::regedit;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool SameHive(const Hive& a, const Hive& b)
{
    if (a.Keys().size() != b.Keys().size())
        return false;
    for (std::size_t k = 0; k < a.Keys().size(); ++k) {
        const Key& x = a.Keys()[k];
        const Key& y = b.Keys()[k];
        if (a.PathOf(k) != b.PathOf(k) || x.values.size() != y.values.size())
            return false;
        for (std::size_t v = 0; v < x.values.size(); ++v)
            if (x.values[v].name != y.values[v].name ||
                x.values[v].value.type != y.values[v].value.type ||
                x.values[v].value.data != y.values[v].value.data)
                return false;
    }
    return true;
}

// Nothing read or stored goes past the system registry's limits.
void CheckLimits(const Hive& hive)
{
    for (std::size_t k = 0; k < hive.Keys().size(); ++k) {
        const Key& key = hive.Keys()[k];
        if (key.name.size() > kMaxKeyName)
            Fail("key part past the limit");
        std::size_t depth = 0;
        for (std::size_t at = k; at != 0; at = hive.Keys()[at].parent)
            ++depth;
        if (depth > kMaxKeyDepth)
            Fail("key past the depth limit");
        for (const NamedValue& v : key.values)
            if (v.name.size() > kMaxValueName)
                Fail("value name past the limit");
    }
}

void CheckRoundTrip(const Hive& hive)
{
    CheckLimits(hive);
    const std::string text = FormatHive(hive);
    const Hive again = ParseHive(text);
    if (!again.clean)
        Fail("written text does not read back clean");
    if (!SameHive(hive, again))
        Fail("written text reads back as other keys or values");
    if (FormatHive(again) != text)
        Fail("writing twice gives different text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // The text is most of the input, whatever its size: the length comes
    // from the input's last bytes, the text from its first.
    const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, in.remaining_bytes());
    Hive hive = ParseHive(in.ConsumeBytesAsString(length));
    CheckRoundTrip(hive);

    // What SetValue would store, the way it stores it.
    bool changed = false;
    while (in.remaining_bytes() > 0) {
        const std::string path = in.ConsumeRandomLengthString(16);
        const std::string name = in.ConsumeRandomLengthString(16);
        const std::uint32_t type = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 4)
                                                    : in.ConsumeIntegral<std::uint32_t>();
        const std::string bytes = in.ConsumeRandomLengthString(200);
        const auto parts = SplitKeyPath(path);
        if (!parts || !StorableValueName(name))
            continue;
        SetValue(hive.At(hive.Ensure(*parts)), name, RegValue{type, bytes});
        changed = true;
    }
    if (changed)
        CheckRoundTrip(hive);
    return 0;
}

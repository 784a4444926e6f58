// ParseInt32 against a reference written another way: digits compared as
// strings against the limits instead of accumulated, so an overflow in one
// cannot hide in the other.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/IntConv.h"

namespace {

std::string_view StripZeros(std::string_view digits)
{
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

bool AllOf(std::string_view s, bool hex)
{
    for (char c : s) {
        const bool dec = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!(dec || (hex && letter)))
            return false;
    }
    return !s.empty();
}

std::optional<std::int32_t> Reference(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    std::string_view hex;
    bool isHex = true;
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
        hex = text.substr(1);
    else if (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")
        hex = text.substr(2);
    else
        isHex = false;
    if (isHex) {
        if (!AllOf(hex, true))
            return std::nullopt;
        hex = StripZeros(hex);
        if (hex.size() > 8)
            return std::nullopt;
        return std::int32_t(std::uint32_t(std::stoul(std::string(hex), nullptr, 16)));
    }

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!AllOf(text, false))
        return std::nullopt;
    const std::string_view digits = StripZeros(text);
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return std::nullopt;
    const long long magnitude = std::stoll(std::string(digits));
    return std::int32_t(negative ? -magnitude : magnitude);
}

[[noreturn]] void Fail(std::string_view text)
{
    std::fprintf(stderr, "ParseInt32 and the reference differ on \"%.*s\"\n", int(text.size()),
                 text.data());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (pictoday::ParseInt32(text) != Reference(text))
        Fail(text);
    if (pictoday::StrToIntDef(text, 12345) != Reference(text).value_or(12345))
        Fail(text);

    // Every number the engine writes reads back as itself.
    if (size >= 4) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= std::uint32_t(data[i]) << (8 * i);
        const std::int32_t n = std::int32_t(bits);
        if (pictoday::ParseInt32(std::to_string(n)) != n)
            Fail(std::to_string(n));
    }
    return 0;
}

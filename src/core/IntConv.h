#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pictoday {

// Decimal ("+12", "  -7") or hexadecimal ("$1F", "x1f", "0X1F", up to eight
// significant digits read as a signed 32-bit pattern); nothing may follow.
std::optional<std::int32_t> ParseInt32(std::string_view text);

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);

} // namespace pictoday
